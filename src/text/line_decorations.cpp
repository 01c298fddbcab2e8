/*
 * Builds the format ranges that draw the highlight, the selection and the preedit text over one
 * layout, and chooses the colour of the box after a selected or highlighted line end. For each
 * set, the ranges overlapping the span's shown columns are mapped to layout indices, the highlight
 * first and the selection after it.
 */
#include "text/line_decorations.h"

#include "text/column_map.h"
#include "text/range_set.h"

#include <algorithm>

namespace {

// The index in the layout of a range end: preedit text shown at the caret shifts what
// follows it.
int layout_index_of(const LayoutSpan &span, ColumnMap &columns, TextPosition p)
{
    // A range end on another line falls at the layout's start or at its end.
    if (p.line != span.line)
        return p.line < span.line ? 0 : span.to - span.from;
    const int index =
        std::clamp(columns.utf16_index(span.line, p.column), span.from, span.to) - span.from;
    // Indices at or after the preedit start shift past the preedit text; a preedit of length 2 at
    // 4 turns 4 into 6 and leaves 3 as 3.
    return span.preedit_at >= 0 && index >= span.preedit_at ? index + span.preedit_length : index;
}

void add_ranges(QList<QTextLayout::FormatRange> &formats, const LayoutSpan &span,
                ColumnMap &columns, const RangeSet &set, const QTextCharFormat &format)
{
    // The shown columns, widened by one column past the span's end.
    const TextRange shown{{span.line, columns.column_of(span.line, span.from)},
                          {span.line, columns.column_of(span.line, span.to) + 1}};
    const auto [first, last] = set.overlapping(shown);
    for (int k = first; k < last; ++k) {
        const TextRange &r = set.ranges()[size_t(k)];
        const int s = layout_index_of(span, columns, r.start);
        const int e = layout_index_of(span, columns, r.end);
        // A range that maps to no text of this layout adds no format.
        if (s < e)
            formats.append({s, e - s, format});
    }
}

}  // namespace

LineDecorations line_decorations(const LayoutSpan &span, ColumnMap &columns,
                                 const RangeSet &selection, const RangeSet &highlight,
                                 const DecorationStyle &style)
{
    LineDecorations decorations;
    add_ranges(decorations.formats, span, columns, highlight, style.highlighted);
    add_ranges(decorations.formats, span, columns, selection, style.selected);
    if (span.preedit_at >= 0)
        decorations.formats.append({span.preedit_at, span.preedit_length, style.preedit});
    // Only a layout that ends its line holds the line end; there, the selection's colour is chosen
    // before the highlight's.
    if (span.ends_line) {
        const TextPosition line_end{span.line, columns.column_of(span.line, span.to)};
        if (selection.contains(line_end))
            decorations.line_end_box = style.selected.background();
        else if (highlight.contains(line_end))
            decorations.line_end_box = style.highlighted.background();
    }
    return decorations;
}
