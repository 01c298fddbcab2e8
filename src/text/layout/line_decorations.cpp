/*
 * Turns the selection, the highlight and the preedit text that fall inside one layout's span into
 * format ranges at layout indices, and picks the colour of the box drawn after the line. Each
 * range set is first narrowed to the ranges overlapping the span's shown columns. Each range end
 * is then mapped through the column map into the span and shifted past any preedit text. Formats
 * are appended in a fixed order: highlight, selection, their intersections, then the preedit
 * underline.
 */
#include "text/layout/line_decorations.h"

#include "text/buffer/range_set.h"
#include "text/layout/column_map.h"

#include <algorithm>

namespace {

// The index in the layout of a range end: preedit text shown at the caret shifts what
// follows it.
int layout_index_of(const LayoutSpan &span, ColumnMap &columns, TextPosition p)
{
    // A range end on an earlier line clamps to the layout's start, one on a later line to its end,
    // the span's length to - from; for example, from 1024 and to 2048 give 1024.
    if (p.line != span.line)
        return p.line < span.line ? 0 : span.to - span.from;
    // The column becomes a UTF-16 index of the line, clamped into the span and made relative to
    // its start, so an end before the span counts as 0.
    const int index =
        std::clamp(columns.utf16_index(span.line, p.column), span.from, span.to) - span.from;
    // Indices at or after the preedit start move right by its length; with a preedit of length 3
    // at index 5, index 4 stays 4 and index 5 becomes 8.
    return span.preedit_at >= 0 && index >= span.preedit_at ? index + span.preedit_length : index;
}

// The columns the span shows, mapped back from its UTF-16 bounds through the column map; the end
// reaches one column past the span's end column.
TextRange shown_range(const LayoutSpan &span, ColumnMap &columns)
{
    return {{span.line, columns.column_of(span.line, span.from)},
            {span.line, columns.column_of(span.line, span.to) + 1}};
}

// Appends one format for the part of r that this layout shows; a range wholly on an earlier line
// maps to 0..0 and adds none, while one spanning from an earlier to a later line covers the whole
// layout.
void add_range(QList<QTextLayout::FormatRange> &formats, const LayoutSpan &span, ColumnMap &columns,
               const TextRange &r, const QTextCharFormat &format)
{
    const int s = layout_index_of(span, columns, r.start);
    const int e = layout_index_of(span, columns, r.end);
    if (s < e)
        formats.append({s, e - s, format});
}

// overlapping gives an index range [first, last) into set.ranges(), the ranges found near the
// span.
void add_ranges(QList<QTextLayout::FormatRange> &formats, const LayoutSpan &span,
                ColumnMap &columns, const RangeSet &set, const QTextCharFormat &format)
{
    const auto [first, last] = set.overlapping(shown_range(span, columns));
    for (int k = first; k < last; ++k)
        add_range(formats, span, columns, set.ranges()[size_t(k)], format);
}

// Where the highlight lies inside the selection.
void add_overlaps(QList<QTextLayout::FormatRange> &formats, const LayoutSpan &span,
                  ColumnMap &columns, const RangeSet &selection, const RangeSet &highlight,
                  const QTextCharFormat &format)
{
    // For each highlight range found near the span, the selection ranges overlapping it are
    // intersected with it.
    const auto [first, last] = highlight.overlapping(shown_range(span, columns));
    for (int k = first; k < last; ++k) {
        const TextRange &h = highlight.ranges()[size_t(k)];
        const auto [i, j] = selection.overlapping(h);
        for (int n = i; n < j; ++n) {
            const TextRange &s = selection.ranges()[size_t(n)];
            // The intersection takes the later start and the earlier end; highlight (1,4)-(1,9)
            // and selection (1,6)-(1,12) give (1,6)-(1,9).
            const TextRange both{std::max(h.start, s.start), std::min(h.end, s.end)};
            // Ranges that only touch give an empty intersection and add nothing.
            if (!both.is_empty())
                add_range(formats, span, columns, both, format);
        }
    }
}

// True when some format carries exactly this char format; the comparison is by value, so it finds
// the ranges appended with that style.
bool covers_text(const QList<QTextLayout::FormatRange> &formats, const QTextCharFormat &format)
{
    return std::any_of(formats.begin(), formats.end(), [&](const QTextLayout::FormatRange &range) {
        return range.format == format;
    });
}

}  // namespace

LineDecorations line_decorations(const LayoutSpan &span, ColumnMap &columns,
                                 const RangeSet &selection, const RangeSet &highlight,
                                 const DecorationStyle &style)
{
    LineDecorations decorations;
    add_ranges(decorations.formats, span, columns, highlight, style.highlighted);
    add_ranges(decorations.formats, span, columns, selection, style.selected);
    add_overlaps(decorations.formats, span, columns, selection, highlight,
                 style.selected_highlighted);
    // The preedit text already stands at preedit_at in the layout, so its format needs no mapping.
    if (span.preedit_at >= 0)
        decorations.formats.append({span.preedit_at, span.preedit_length, style.preedit});
    // Only the layout that shows its line's end can draw the box; for a long line, that is the
    // layout of its last chunk.
    if (span.ends_line) {
        // The line end is the column of span.to, the end of the text this layout shows.
        const TextPosition line_end{span.line, columns.column_of(span.line, span.to)};
        const bool selected = selection.contains(line_end);
        const bool highlighted = highlight.contains(line_end);
        // Both sets holding the line end are checked first, since either single case below would
        // also match.
        if (selected && highlighted)
            decorations.line_end_box = style.selected_highlighted.background();
        else if (selected)
            decorations.line_end_box = style.selected.background();
        else if (highlighted)
            decorations.line_end_box = style.highlighted.background();
    }
    // Selected text that draws nothing would look unselected: the box shows it instead.
    if (span.takes_no_room && !decorations.line_end_box) {
        // Only formats with the plain selected or highlighted style are looked for, the selection
        // first, as for the line end.
        if (covers_text(decorations.formats, style.selected))
            decorations.line_end_box = style.selected.background();
        else if (covers_text(decorations.formats, style.highlighted))
            decorations.line_end_box = style.highlighted.background();
    }
    return decorations;
}
