#include "selection/trimmed_line_ranges.h"

#include "rules/white_space.h"
#include "text/buffer/text_buffer.h"

QList<TextRange> trimmed_line_ranges(const TextBuffer &buffer)
{
    QList<TextRange> ranges;
    const int last_line = buffer.line_count();
    for (int line = 1; line <= last_line; ++line) {
        const QStringView text = buffer.line_text(line);
        const qsizetype leading = leading_white_space(text);
        if (leading == text.size())
            continue;
        const qsizetype end_index = text.size() - trailing_white_space(text);
        // White space is one UTF-16 unit per character, so the leading count is already a
        // column; only the end needs converting on lines with surrogate pairs.
        const int start_col = int(leading);
        const int end_col = buffer.column_of(line, int(end_index));
        ranges.append(TextRange{{line, start_col}, {line, end_col}});
    }
    return ranges;
}
