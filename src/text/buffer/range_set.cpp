/*
 * Keeps ranges_ sorted and apart, so binary searches compare a position with range ends or starts.
 * add appends at the back or merges every range the new one touches; remove keeps only the parts
 * of the first and last overlapped ranges outside the removed span; follow sends the ranges that
 * end after an edit's start through moved_by_edit and drops those it empties.
 */
#include "text/buffer/range_set.h"

#include <algorithm>

void RangeSet::add(TextRange range)
{
    if (range.is_empty())
        return;
    // Appending needs a gap: a range whose start equals the last range's end falls through and is
    // merged with it.
    if (ranges_.empty() || ranges_.back().end < range.start) {
        ranges_.push_back(range);
        return;
    }
    // Every range that overlaps or touches the new one is merged into it.
    const auto first =
        std::lower_bound(ranges_.begin(), ranges_.end(), range.start,
                         [](const TextRange &r, const TextPosition &p) { return r.end < p; });
    auto last = first;
    // Ranges whose start is not after range.end touch or overlap it; on one line, adding columns
    // [3, 5) to {[1, 3), [5, 8)} leaves one range [1, 8).
    while (last != ranges_.end() && !(range.end < last->start)) {
        range.start = std::min(range.start, last->start);
        range.end = std::max(range.end, last->end);
        ++last;
    }
    const auto at = ranges_.erase(first, last);
    ranges_.insert(at, range);
}

void RangeSet::remove(TextRange range)
{
    if (range.is_empty())
        return;
    const auto [first, last] = overlapping(range);
    if (first == last)
        return;
    std::vector<TextRange> kept;
    const TextRange &head = ranges_[size_t(first)];
    const TextRange &tail = ranges_[size_t(last - 1)];
    // overlapping counts only ranges sharing a character, so only head and tail can reach outside
    // range; every range between them is dropped whole.
    if (head.start < range.start)
        kept.push_back({head.start, range.start});
    if (range.end < tail.end)
        kept.push_back({range.end, tail.end});
    const auto at = ranges_.erase(ranges_.begin() + first, ranges_.begin() + last);
    ranges_.insert(at, kept.begin(), kept.end());
}

bool RangeSet::follow(const TextEdit &edit)
{
    // A range that ends at or before the edit's start keeps its place.
    auto it = std::upper_bound(ranges_.begin(), ranges_.end(), edit.start,
                               [](const TextPosition &p, const TextRange &r) { return p < r.end; });
    if (it == ranges_.end())
        return false;
    auto out = it;
    for (; it != ranges_.end(); ++it) {
        const TextRange moved = moved_by_edit(*it, edit);
        if (!moved.is_empty())
            *out++ = moved;
    }
    ranges_.erase(out, ranges_.end());
    return true;
}

std::pair<int, int> RangeSet::overlapping(TextRange range) const
{
    const auto first =
        std::upper_bound(ranges_.begin(), ranges_.end(), range.start,
                         [](const TextPosition &p, const TextRange &r) { return p < r.end; });
    const auto last =
        std::lower_bound(first, ranges_.end(), range.end,
                         [](const TextRange &r, const TextPosition &p) { return r.start < p; });
    return {int(first - ranges_.begin()), int(last - ranges_.begin())};
}

bool RangeSet::contains(TextPosition position) const
{
    const auto it =
        std::upper_bound(ranges_.begin(), ranges_.end(), position,
                         [](const TextPosition &p, const TextRange &r) { return p < r.end; });
    return it != ranges_.end() && !(position < it->start);
}
