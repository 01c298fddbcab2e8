/*
 * Stores, for one line, the code-point column at each mark, a UTF-16 index every line_chunk_size
 * units moved one past a split surrogate pair, so a conversion starts at the nearest mark before
 * its target and scans at most about one chunk. count rebuilds every mark, and follow keeps those
 * at columns before an edit and recounts the rest; both go through count_from, which also sets the
 * total.
 */
#include "text/buffer/line_columns.h"

#include "text/buffer/code_points.h"
#include "text/buffer/line_chunks.h"

#include <algorithm>

namespace {

// The UTF-16 index of mark k: every line_chunk_size units, or one past a pair split there.
qsizetype mark_index(QStringView text, size_t k)
{
    const qsizetype i = qsizetype(k) * line_chunk_size;
    return splits_pair(text, i) ? i + 1 : i;
}

}  // namespace

void LineColumns::count(int line, QStringView text)
{
    count_from(text, 0);
    line_ = line;
}

void LineColumns::follow(QStringView text, int from)
{
    // Marks before the edit's column stand before the edit: they are still right.
    const auto unchanged = std::lower_bound(marks_.begin(), marks_.end(), from);
    count_from(text, size_t(unchanged - marks_.begin()));
}

void LineColumns::count_from(QStringView text, size_t keep)
{
    keep = std::min(keep, marks_.size());
    // Resumes at the last kept mark and drops it, so the loop's first step pushes it again at the
    // same place; with keep 0 counting starts at index 0.
    qsizetype i = keep == 0 ? 0 : mark_index(text, keep - 1);
    int column = keep == 0 ? 0 : marks_[keep - 1];
    marks_.resize(keep == 0 ? 0 : keep - 1);
    for (; i < text.size(); ++column) {
        if (i == mark_index(text, marks_.size()))
            marks_.push_back(column);
        i = next_code_point(text, i);
    }
    if (marks_.empty())
        marks_.push_back(0);
    total_ = column;
}

int LineColumns::utf16_index(QStringView text, int column) const
{
    const auto after = std::upper_bound(marks_.begin(), marks_.end(), column);
    const size_t k = after == marks_.begin() ? 0 : size_t(after - marks_.begin()) - 1;
    qsizetype i = mark_index(text, k);
    for (int c = marks_[k]; c < column && i < text.size(); ++c)
        i = next_code_point(text, i);
    return int(i);
}

int LineColumns::column_of(QStringView text, int index) const
{
    index = std::clamp(index, 0, int(text.size()));
    size_t k = std::min(size_t(index / line_chunk_size), marks_.size() - 1);
    // index / line_chunk_size picks a mark, but a mark moved past a pair split may lie after
    // index: for index 128 with mark 1 at 129, mark 0 is used.
    if (k > 0 && mark_index(text, k) > index)
        --k;
    int column = marks_[k];
    for (qsizetype i = mark_index(text, k); i < index; ++column)
        i = next_code_point(text, i);
    return column;
}
