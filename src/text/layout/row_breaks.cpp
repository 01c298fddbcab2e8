#include "text/layout/row_breaks.h"

#include "text/layout/display_text.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>

namespace {

// How far past the target the text is laid out at first.
constexpr qsizetype first_look_ahead = 128;

}  // namespace

RowBreaks::RowBreaks(const QFont &font, int width, QPaintDevice *device)
    : font_(font), width_(width), device_(device)
{}

std::unique_ptr<QTextLayout> RowBreaks::layout_of(QStringView text) const
{
    return std::make_unique<QTextLayout>(display_text(text), font_, device_);
}

void RowBreaks::wrap(QTextLayout &layout) const
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTabStopDistance(8 * QFontMetricsF(font_).horizontalAdvance(QLatin1Char(' ')));
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    // Rows stand at whole pixels so that scrolling by rows and painting agree.
    int y = 0;
    for (QTextLine row = layout.createLine(); row.isValid(); row = layout.createLine()) {
        row.setLineWidth(width_);
        row.setPosition(QPointF(0, y));
        y += std::max(1, qCeil(row.height()));
    }
    layout.endLayout();
}

std::vector<int> RowBreaks::starts_up_to(QStringView line, int from, int end, int target) const
{
    // The text past the target decides where the row holding it ends, not where it
    // starts, as long as another row follows it: so lay out a little past it, and more
    // only when the row holding the target is the last.
    for (qsizetype ahead = first_look_ahead;; ahead *= 2) {
        const qsizetype to = std::min<qsizetype>(end, target + ahead);
        const std::unique_ptr<QTextLayout> layout = layout_of(line.mid(from, to - from));
        wrap(*layout);
        const QTextLine holding = layout->lineForTextPosition(target - from);
        if (to == end || holding.lineNumber() + 1 < layout->lineCount()) {
            std::vector<int> starts;
            for (int row = 0; row <= holding.lineNumber(); ++row)
                starts.push_back(from + layout->lineAt(row).textStart());
            return starts;
        }
    }
}
