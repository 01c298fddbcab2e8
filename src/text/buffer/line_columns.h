#pragma once

#include <QStringView>

#include <vector>

// Conversions between code-point columns and UTF-16 indexes for one line that holds
// surrogate pairs. The column at every line_chunk_size UTF-16 units is kept, so that a
// conversion on a huge line scans at most one stretch instead of the whole line.
class LineColumns
{
public:
    // Whether the columns of this line are counted.
    bool holds(int line) const { return line_ == line; }
    void forget() { line_ = -1; }
    // Counts the columns of a line.
    void count(int line, QStringView text);
    // After an edit inside the held line that starts at column `from`, counts again from
    // there on only; the text is the line's new text.
    void follow(QStringView text, int from);

    // Number of columns of the line.
    int columns() const { return total_; }
    int utf16_index(QStringView text, int column) const;
    int column_of(QStringView text, int index) const;

private:
    int line_ = -1;
    std::vector<int> marks_;  // column at mark k, see mark_index
    int total_ = 0;

    void count_from(QStringView text, size_t keep);
};
