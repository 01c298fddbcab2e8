#include "text/text_motion.h"

#include "text/text_buffer.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

// How many UTF-16 units of a line the word rules look at around a position.
constexpr int word_window = 256;

bool is_word_character(QChar c)
{
    return c.isLetterOrNumber() || c.isMark() || c == QLatin1Char('_');
}

}  // namespace

TextPosition next_character(const TextBuffer &buffer, TextPosition p)
{
    p = buffer.clamped_to_last_line(p);
    if (p.column < buffer.line_length(p.line))
        return {p.line, p.column + 1};
    return p.line < buffer.line_count() ? TextPosition{p.line + 1, 0} : p;
}

TextPosition previous_character(const TextBuffer &buffer, TextPosition p)
{
    p = buffer.clamped_to_last_line(p);
    if (p.column > 0)
        return {p.line, p.column - 1};
    return p.line > 1 ? TextPosition{p.line - 1, buffer.line_length(p.line - 1)} : p;
}

TextPosition next_word(const TextBuffer &buffer, TextPosition p)
{
    p = buffer.clamped_to_last_line(p);
    const QString &text = buffer.line_text(p.line);
    int i = buffer.utf16_index(p.line, p.column);
    if (i >= text.size())
        return next_character(buffer, p);
    if (is_word_character(text[i])) {
        while (i < text.size() && is_word_character(text[i]))
            ++i;
    } else if (!text[i].isSpace()) {
        ++i;
    }
    while (i < text.size() && text[i].isSpace())
        ++i;
    return {p.line, buffer.column_of(p.line, i)};
}

TextPosition previous_word(const TextBuffer &buffer, TextPosition p)
{
    p = buffer.clamped_to_last_line(p);
    const QString &text = buffer.line_text(p.line);
    int i = buffer.utf16_index(p.line, p.column);
    if (i == 0)
        return previous_character(buffer, p);
    while (i > 0 && text[i - 1].isSpace())
        --i;
    if (i > 0 && is_word_character(text[i - 1])) {
        while (i > 0 && is_word_character(text[i - 1]))
            --i;
    } else if (i > 0) {
        --i;
    }
    return {p.line, buffer.column_of(p.line, i)};
}

TextRange word_at(const TextBuffer &buffer, TextPosition p)
{
    p = buffer.clamped_to_last_line(p);
    const QString &text = buffer.line_text(p.line);
    const int index = buffer.utf16_index(p.line, p.column);
    const int from = std::max(0, index - word_window);
    const int to = std::min(int(text.size()), index + word_window);
    if (from == to)
        return {p, p};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word,
                               QStringView(text).mid(from, to - from).toString());
    const int at = std::min(index, to - 1) - from;
    finder.setPosition(at);
    const int start = finder.isAtBoundary() ? at : std::max(0, int(finder.toPreviousBoundary()));
    finder.setPosition(at);
    const int next = int(finder.toNextBoundary());
    const int end = next < 0 ? to - from : next;
    return {{p.line, buffer.column_of(p.line, from + start)},
            {p.line, buffer.column_of(p.line, from + end)}};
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
    const TextPosition end = line < buffer.line_count() ? TextPosition{line + 1, 0}
                                                        : line_end(buffer, p);
    return {{line, 0}, end};
}
