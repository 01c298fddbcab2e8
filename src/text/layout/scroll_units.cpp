/*
 * Keeps a sorted list of the lines long enough to have more than one chunk, with a running sum of
 * their extra units, and maps between (line, chunk) and scroll unit by binary search over it.
 * After an edit, follow measures the touched lines again from the buffer, shifts the entries after
 * them and recomputes every sum.
 */
#include "text/layout/scroll_units.h"

#include "text/buffer/line_chunks.h"
#include "text/buffer/text_buffer.h"

#include <algorithm>

// Index of the first long line numbered at least line, or long_lines_.size() when there is none.
size_t ScrollUnits::first_at_or_after(int line) const
{
    return size_t(
        std::lower_bound(long_lines_.begin(), long_lines_.end(), line,
                         [](const LongLine &long_line, int n) { return long_line.line < n; }) -
        long_lines_.begin());
}

void ScrollUnits::follow(const TextBuffer &buffer, const TextEdit &edit)
{
    // Lines after the edit move by this many, a negative number when lines were removed.
    const int delta = edit.inserted_end.line - edit.removed_end.line;
    const size_t first = first_at_or_after(edit.start.line);
    // Entries from first up to last belong to lines that the edit removed or rewrote.
    const size_t last = first_at_or_after(edit.removed_end.line + 1);
    std::vector<LongLine> changed;
    // The inserted lines are measured again from the new text, never past the buffer's last line.
    const int stop = std::min(edit.inserted_end.line, buffer.line_count());
    for (int line = edit.start.line; line <= stop; ++line) {
        const int chunks = line_chunk_count(buffer.line_text(line).size());
        if (chunks > 1)
            changed.push_back({line, chunks});
    }
    // The shift is done before the erase, while the indices still point at the entries after the
    // edit.
    for (size_t i = last; i < long_lines_.size(); ++i)
        long_lines_[i].line += delta;
    const auto at = long_lines_.erase(long_lines_.begin() + qsizetype(first),
                                      long_lines_.begin() + qsizetype(last));
    long_lines_.insert(at, changed.begin(), changed.end());
    // extra_before_[i] is the sum of chunks - 1 over the first i long lines; long lines of 3 and 2
    // chunks give 0, 2, 3.
    extra_before_.assign(long_lines_.size() + 1, 0);
    for (size_t i = 0; i < long_lines_.size(); ++i)
        extra_before_[i + 1] = extra_before_[i] + long_lines_[i].chunks - 1;
}

int ScrollUnits::unit_of(int line, int chunk) const
{
    return line - 1 + extra_before_[first_at_or_after(line)] + chunk;
}

std::pair<int, int> ScrollUnits::line_of(int unit) const
{
    // The last long line whose first unit is at or before the unit.
    size_t lo = 0;
    size_t hi = long_lines_.size();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        // The unit of this long line's chunk 0.
        if (long_lines_[mid].line - 1 + extra_before_[mid] <= unit)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo > 0) {
        const LongLine &long_line = long_lines_[lo - 1];
        const int first = long_line.line - 1 + extra_before_[lo - 1];
        if (unit < first + long_line.chunks)
            return {long_line.line, unit - first};
    }
    return {unit + 1 - extra_before_[lo], 0};
}
