#pragma once

#include <QFont>
#include <QStringView>

#include <memory>
#include <vector>

class QPaintDevice;
class QTextLayout;

// How the editing area wraps text into display rows: at word boundaries, else anywhere, at
// a width in pixels, with a tab stop every eight spaces. Every layout of the area is
// wrapped here, so that the rows a chunk shows and the rows that place the chunks agree.
class RowBreaks
{
public:
    // The device gives the resolution that the font is measured at; none: the screen's.
    RowBreaks(const QFont &font, int width, QPaintDevice *device);

    // A layout of the text as the area draws it, not yet wrapped.
    std::unique_ptr<QTextLayout> layout_of(QStringView text) const;
    // Wraps the layout's text into rows, each standing at a whole pixel.
    void wrap(QTextLayout &layout) const;
    // The starts of the rows of the line's text from `from` up to `end` laid out as a
    // whole, up to the row that holds `target`, which lies in that range.
    std::vector<int> starts_up_to(QStringView line, int from, int end, int target) const;

private:
    QFont font_;
    int width_;
    QPaintDevice *device_;
};
