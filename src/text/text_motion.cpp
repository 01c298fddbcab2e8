/*
 * Moves a position through a TextBuffer by grapheme, code point, word and line, and finds the word
 * or whole line around a position. Each function first clamps the position with
 * clamped_to_last_line and handles the ends of a line itself, stepping to the neighbouring line.
 * Moves inside a line go to in_line, which turns the column into a UTF-16 index, runs a boundary
 * function over the line's text and turns the result back into a column. Going by the checks
 * against 1 and line_count(), lines count from 1 to line_count().
 */
#include "text/text_motion.h"

#include "text/text_buffer.h"

#include "text/grapheme_boundaries.h"
#include "text/word_units.h"

namespace {

// The place that a boundary function of line text finds from p, inside p's line.
TextPosition in_line(const TextBuffer &buffer, TextPosition p,
                     qsizetype (*boundary)(QStringView, qsizetype))
{
    // Boundary functions work in UTF-16 units of the line text while positions count columns, so
    // the index is converted both ways through the buffer.
    const qsizetype index =
        boundary(buffer.line_text(p.line), buffer.utf16_index(p.line, p.column));
    return {p.line, buffer.column_of(p.line, int(index))};
}

}  // namespace

TextPosition next_character(const TextBuffer &buffer, TextPosition p)
{
    p = buffer.clamped_to_last_line(p);
    // At or past the line end the move goes to column 0 of the next line; on the last line (line
    // == line_count()) the position stays, so the end of the text is a fixed point.
    if (p.column >= buffer.line_length(p.line))
        return p.line < buffer.line_count() ? TextPosition{p.line + 1, 0} : p;
    return in_line(buffer, p, next_grapheme_boundary);
}

TextPosition previous_character(const TextBuffer &buffer, TextPosition p)
{
    p = buffer.clamped_to_last_line(p);
    if (p.column == 0)
        return p.line > 1 ? TextPosition{p.line - 1, buffer.line_length(p.line - 1)} : p;
    return in_line(buffer, p, previous_grapheme_boundary);
}

TextPosition previous_code_point(const TextBuffer &buffer, TextPosition p)
{
    p = buffer.clamped_to_last_line(p);
    // Steps back exactly one column and does not look for the previous grapheme boundary, unlike
    // previous_character.
    if (p.column > 0)
        return {p.line, p.column - 1};
    return p.line > 1 ? TextPosition{p.line - 1, buffer.line_length(p.line - 1)} : p;
}

TextPosition next_word(const TextBuffer &buffer, TextPosition p)
{
    p = buffer.clamped_to_last_line(p);
    // At the line end a word move becomes a character move, so it lands on column 0 of the next
    // line instead of searching that line for a word.
    if (p.column >= buffer.line_length(p.line))
        return next_character(buffer, p);
    return in_line(buffer, p, next_word_start);
}

TextPosition previous_word(const TextBuffer &buffer, TextPosition p)
{
    p = buffer.clamped_to_last_line(p);
    // At column 0 a word move becomes a character move, so it lands on the end of the previous
    // line.
    if (p.column == 0)
        return previous_character(buffer, p);
    return in_line(buffer, p, previous_word_start);
}

TextRange word_at(const TextBuffer &buffer, TextPosition p)
{
    p = buffer.clamped_to_last_line(p);
    const QString &text = buffer.line_text(p.line);
    // Both ends of the unit found around the UTF-16 index convert back to columns of the same
    // line, so the range never spans lines.
    const WordUnit unit = word_unit_at(text, buffer.utf16_index(p.line, p.column));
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
    return {line, buffer.line_length(line)};
}

TextRange line_at(const TextBuffer &buffer, TextPosition p)
{
    const int line = buffer.clamped_to_last_line(p).line;
    const TextPosition end =
        line < buffer.line_count() ? TextPosition{line + 1, 0} : line_end(buffer, p);
    return {{line, 0}, end};
}
