#include "text/buffer/shared_lines.h"

#include "text/buffer/code_points.h"

#include <algorithm>

namespace {

bool has_surrogates(const char16_t *begin, const char16_t *end)
{
    // No early exit, so that the loop runs on vectors.
    bool found = false;
    for (const char16_t *p = begin; p < end; ++p)
        found |= (*p & 0xF800) == 0xD800;
    return found;
}

// The line of the block from begin up to end, sharing the block.
QString shared_line(const QString::DataPointer &block, char16_t *begin, char16_t *end)
{
    QString::DataPointer line = block;  // holds a reference to the block
    line.setBegin(begin);
    line.size = end - begin;
    return QString(std::move(line));
}

}  // namespace

void split_into_shared_lines(QString text, TextShape shape,
                             const std::function<void(QString &&, int)> &add)
{
    // Writable and the only owner of its block: data() copies a shared text first.
    char16_t *const units = reinterpret_cast<char16_t *>(text.data());
    char16_t *const end = units + text.size();
    const QString::DataPointer &block = text.data_ptr();
    for (char16_t *from = units;;) {
        const qsizetype feed = QStringView(from, end).indexOf(u'\n');
        char16_t *const line_end = feed < 0 ? end : from + feed;
        const int size = int(line_end - from);
        // An empty line holds no reference, so that it cannot keep a block alive whose
        // long line an edit has moved out (a file of one huge line ends in an empty one).
        QString line = size == 0 ? QString() : shared_line(block, from, line_end);
        const int length =
            shape.has_surrogates && has_surrogates(from, line_end) ? code_point_count(line) : size;
        if (line_end == end) {
            add(std::move(line), length);  // ended by the text's own NUL
            return;
        }
        *line_end = u'\0';
        add(std::move(line), length);
        from = line_end + 1;
    }
}

TextShape shape_of(QStringView text)
{
    const char16_t *const units = reinterpret_cast<const char16_t *>(text.utf16());
    return {std::count(text.begin(), text.end(), u'\n'),
            has_surrogates(units, units + text.size())};
}
