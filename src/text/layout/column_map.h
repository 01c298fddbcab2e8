#pragma once

#include "text/buffer/line_columns.h"
#include "text/buffer/text_position.h"

class TextBuffer;

// Conversions between code-point columns and UTF-16 indexes for the lines of a buffer, as
// the editing area needs them many times per paint. Owns the counted columns of the last
// line with surrogate pairs asked about, following edits inside that line; lines without
// surrogates convert directly.
class ColumnMap
{
public:
    explicit ColumnMap(const TextBuffer &buffer) : buffer_(buffer) {}

    int utf16_index(int line, int column);
    int column_of(int line, int utf16_index);
    // After an edit inside one line, only the columns from the edit on are counted again,
    // so that typing at the end of a huge line does not count it all.
    void follow(const TextEdit &edit);

private:
    const TextBuffer &buffer_;
    LineColumns columns_;

    void count(int line);
};
