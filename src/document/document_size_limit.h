#pragma once

#include <QtGlobal>

#include <climits>
#include <optional>

// Whether a document still fits while it is read: the editing area counts lines and the
// characters of a line with int, and holds the text as UTF-16 with a small record for each
// line. Fed the file's bytes piece by piece, it refuses as soon as a line could grow past what
// a column can count, the lines past what a line number can count, or the text past the
// memory that the system has available. The memory is checked from the file's size before the
// first byte is read, and again as the lines are counted.
class DocumentSizeLimit
{
public:
    // UTF-16 text: two bytes for each byte of the file at most.
    static constexpr qint64 memory_per_byte = 2;
    // A line's own record in the editing area: 24 to 27 bytes measured, at the peak of an
    // open of 50 MB of empty, 9- and 59-character lines.
    static constexpr qint64 memory_per_line = 32;

    DocumentSizeLimit(qint64 file_size, std::optional<qint64> available_memory,
                      qint64 max_line_units = INT_MAX, qint64 max_lines = INT_MAX);

    // False when the file is too large to be read at all.
    bool fits_before_reading() const;
    // Counts the lines of the next piece of the file; false once the document no longer fits.
    bool fits_after(const char *bytes, qint64 count);
    // Counts the memory that keeping the file's ill-formed bytes takes so far (the bytes and
    // a record for each run of them); false once the document no longer fits.
    bool fits_with_ill_formed_bytes(qint64 memory);

private:
    bool fits_in_memory() const;

    qint64 file_size_;
    std::optional<qint64> available_memory_;
    qint64 max_line_units_;
    qint64 max_lines_;
    qint64 line_feeds_ = 0;
    qint64 current_line_bytes_ = 0;
    qint64 ill_formed_memory_ = 0;
};
