/*
 * Converts between code-point columns and UTF-16 indexes: lines without surrogates map one to one,
 * clamped to the line's length; other lines use columns counted once into columns_ and reused.
 */
#include "text/layout/column_map.h"

#include "text/buffer/text_buffer.h"

#include <algorithm>

void ColumnMap::count(int line)
{
    if (!columns_.holds(line))
        columns_.count(line, buffer_.line_text(line));
}

int ColumnMap::utf16_index(int line, int column)
{
    const QString &text = buffer_.line_text(line);
    if (!buffer_.line_has_surrogates(line))
        return std::clamp(column, 0, int(text.size()));
    count(line);
    return columns_.utf16_index(text, column);
}

int ColumnMap::column_of(int line, int utf16_index)
{
    const QString &text = buffer_.line_text(line);
    if (!buffer_.line_has_surrogates(line))
        return std::clamp(utf16_index, 0, int(text.size()));
    count(line);
    return columns_.column_of(text, utf16_index);
}

void ColumnMap::follow(const TextEdit &edit)
{
    const int line = edit.start.line;
    // The counts are updated from the edit's column only when the edit stayed within the held line
    // and that line still has surrogates; otherwise they are dropped.
    if (columns_.holds(line) && edit.removed_end.line == line && edit.inserted_end.line == line &&
        buffer_.line_has_surrogates(line))
        columns_.follow(buffer_.line_text(line), edit.start.column);
    else
        columns_.forget();
}
