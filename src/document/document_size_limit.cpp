#include "document/document_size_limit.h"

#include <cstring>

DocumentSizeLimit::DocumentSizeLimit(qint64 file_size, std::optional<qint64> available_memory,
                                     qint64 max_line_units, qint64 max_lines)
    : file_size_(file_size), available_memory_(available_memory), max_line_units_(max_line_units),
      max_lines_(max_lines)
{}

bool DocumentSizeLimit::fits_before_reading() const
{
    return fits_in_memory();
}

bool DocumentSizeLimit::fits_after(const char *bytes, qint64 count)
{
    // Each byte gives at most one UTF-16 unit, so a line of no more bytes than a column can
    // count always fits.
    const char *const end = bytes + count;
    for (const char *at = bytes; at < end;) {
        const auto *line_feed = static_cast<const char *>(std::memchr(at, '\n', size_t(end - at)));
        if (line_feed == nullptr) {
            current_line_bytes_ += end - at;
            break;
        }
        current_line_bytes_ += line_feed - at;
        if (current_line_bytes_ > max_line_units_)
            return false;
        current_line_bytes_ = 0;
        ++line_feeds_;
        at = line_feed + 1;
    }
    // The text's terminating line feed is one line more than the file's line feeds.
    return current_line_bytes_ <= max_line_units_ && line_feeds_ + 1 <= max_lines_ &&
           fits_in_memory();
}

bool DocumentSizeLimit::fits_with_ill_formed_bytes(qint64 memory)
{
    ill_formed_memory_ = memory;
    return fits_in_memory();
}

bool DocumentSizeLimit::fits_in_memory() const
{
    if (!available_memory_)
        return true;
    const qint64 needed =
        file_size_ * memory_per_byte + (line_feeds_ + 1) * memory_per_line + ill_formed_memory_;
    return needed <= *available_memory_;
}
