/*
 * Each motion first moves p to its caret stop with caret_stop, then either crosses a line end
 * itself or hands the rest of the line to a boundary function. Those boundary functions work on
 * UTF-16 indexes inside one line's text before its line end. Their result is turned back into a
 * code-point column on the same line. Line crossings are therefore decided only here, and the
 * boundary functions never see more than one line.
 */
#include "text/buffer/text_motion.h"

#include "text/buffer/text_buffer.h"

#include "text/buffer/grapheme_boundaries.h"
#include "text/buffer/line_ends.h"
#include "text/buffer/word_units.h"

#include <algorithm>

namespace {

// The place that a boundary function of line text finds from p, inside p's line before
// its line end.
TextPosition in_line(const TextBuffer &buffer, TextPosition p,
                     qsizetype (*boundary)(QStringView, qsizetype))
{
    // Columns count code points but boundary functions take UTF-16 indexes, so the column goes in
    // as an index and the found index comes back as a column; the function sees only the text
    // before the line end, so its result cannot fall inside that line end.
    const qsizetype index =
        boundary(text_before_line_end(buffer, p.line), buffer.utf16_index(p.line, p.column));
    return {p.line, buffer.column_of(p.line, int(index))};
}

bool at_line_end(const TextBuffer &buffer, TextPosition p)
{
    // A column past the line end counts as being at it.
    return p.column >= line_end_column(buffer, p.line);
}

// The end of the line before p's, or p on the first line.
TextPosition end_of_previous_line(const TextBuffer &buffer, TextPosition p)
{
    return p.line > 1 ? TextPosition{p.line - 1, line_end_column(buffer, p.line - 1)} : p;
}

}  // namespace

TextPosition caret_stop(const TextBuffer &buffer, TextPosition p)
{
    // The line must exist before line_end_column is asked about it; the min then pulls a column
    // inside or after the line end back to the end column.
    p = buffer.clamped_to_last_line(p);
    return {p.line, std::min(p.column, line_end_column(buffer, p.line))};
}

TextPosition next_character(const TextBuffer &buffer, TextPosition p)
{
    p = caret_stop(buffer, p);
    // The last line has no next line to go to, so the terminating line feed is never crossed.
    if (at_line_end(buffer, p))
        return p.line < buffer.line_count() ? TextPosition{p.line + 1, 0} : p;
    return in_line(buffer, p, next_grapheme_boundary);
}

TextPosition previous_character(const TextBuffer &buffer, TextPosition p)
{
    p = caret_stop(buffer, p);
    if (p.column == 0)
        return end_of_previous_line(buffer, p);
    return in_line(buffer, p, previous_grapheme_boundary);
}

TextPosition previous_code_point(const TextBuffer &buffer, TextPosition p)
{
    p = caret_stop(buffer, p);
    // This steps one code point, not one grapheme: {1, 2} gives {1, 1} even when the code point
    // before is a mark joined to its letter.
    if (p.column > 0)
        return {p.line, p.column - 1};
    return end_of_previous_line(buffer, p);
}

TextPosition next_word(const TextBuffer &buffer, TextPosition p)
{
    p = caret_stop(buffer, p);
    // Word boundaries are looked for in one line only, so a line end is crossed as a single
    // character.
    if (at_line_end(buffer, p))
        return next_character(buffer, p);
    return in_line(buffer, p, next_word_start);
}

TextPosition previous_word(const TextBuffer &buffer, TextPosition p)
{
    p = caret_stop(buffer, p);
    if (p.column == 0)
        return previous_character(buffer, p);
    return in_line(buffer, p, previous_word_start);
}

TextRange word_at(const TextBuffer &buffer, TextPosition p)
{
    p = caret_stop(buffer, p);
    // The unit's start and end are UTF-16 indexes on p's line, each converted back to a column.
    const WordUnit unit =
        word_unit_at(text_before_line_end(buffer, p.line), buffer.utf16_index(p.line, p.column));
    return {{p.line, buffer.column_of(p.line, int(unit.start))},
            {p.line, buffer.column_of(p.line, int(unit.end))}};
}

TextPosition line_start(const TextBuffer &buffer, TextPosition p)
{
    return {buffer.clamped_to_last_line(p).line, 0};
}

TextPosition line_end(const TextBuffer &buffer, TextPosition p)
{
    const int line = buffer.clamped_to_last_line(p).line;
    return {line, line_end_column(buffer, line)};
}

TextRange line_at(const TextBuffer &buffer, TextPosition p)
{
    const int line = buffer.clamped_to_last_line(p).line;
    const TextPosition end =
        line < buffer.line_count() ? TextPosition{line + 1, 0} : line_end(buffer, p);
    return {{line, 0}, end};
}

Qt::LayoutDirection paragraph_direction(const TextBuffer &buffer, int line)
{
    return buffer.line_text(line).isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
}
