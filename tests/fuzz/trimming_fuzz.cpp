// Trimming and the trimmed line ranges: a trimmed text is a slice of the input with no
// white space at either end and only white space cut off; each range lies inside its
// line, starts and ends on characters that are not white space, and only lines of white
// space get no range.
#include "rules/white_space.h"
#include "selection/trimmed_line_ranges.h"
#include "text/buffer/text_buffer.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

bool only_white_space(QStringView text)
{
    for (char32_t c : text.toUcs4()) {
        if (!is_white_space(c))
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QString text(qsizetype(size / 2), Qt::Uninitialized);
    std::memcpy(text.data(), data, (size / 2) * 2);
    const char16_t white[] = {u' ', u'\t', u'\r', u'\n', 0x3000, 0x00A0, 0x200B, 0xFEFF};
    for (QChar &c : text) {
        if (c.unicode() % 3 == 0)
            c = QChar(white[c.unicode() % 8]);
    }

    const QStringView core = trimmed(text);
    const qsizetype start = core.isEmpty() ? 0 : core.data() - text.constData();
    if (start < 0 || start + core.size() > text.size())
        std::abort();
    if (core.isEmpty() && !only_white_space(text))
        std::abort();
    if (!only_white_space(QStringView(text).left(start))
        || !only_white_space(QStringView(text).mid(start + core.size())))
        std::abort();
    if (!core.isEmpty() && (is_white_space(core.front().unicode()) || is_white_space(core.back().unicode())))
        std::abort();

    TextBuffer buffer;
    buffer.set_text(text);
    const QList<TextRange> ranges = trimmed_line_ranges(buffer);
    int next_line = 1;
    for (const TextRange &range : ranges) {
        if (range.start.line != range.end.line || range.start.line < next_line
            || !(range.start < range.end) || range.end.column > buffer.line_length(range.start.line))
            std::abort();
        for (; next_line < range.start.line; ++next_line) {
            if (!only_white_space(buffer.line_text(next_line)))
                std::abort();
        }
        next_line = range.start.line + 1;
        const QString inside = buffer.text(range);
        if (trimmed(buffer.line_text(range.start.line)) != inside)
            std::abort();
    }
    for (; next_line <= buffer.line_count(); ++next_line) {
        if (!only_white_space(buffer.line_text(next_line)))
            std::abort();
    }
    return 0;
}
