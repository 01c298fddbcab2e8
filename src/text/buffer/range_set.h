#pragma once

#include "text/buffer/text_position.h"

#include <utility>
#include <vector>

// A set of text ranges kept sorted, non-empty and apart: ranges that overlap or touch are
// merged when added. Adding in text order costs O(1) per range; the ranges near a place
// are found by binary search, so drawing them costs in proportion to what is shown.
class RangeSet
{
public:
    const std::vector<TextRange> &ranges() const { return ranges_; }
    bool is_empty() const { return ranges_.empty(); }
    int size() const { return int(ranges_.size()); }

    void add(TextRange range);
    // Takes [start, end) out of every range, splitting a range that contains it.
    void remove(TextRange range);
    void clear() { ranges_.clear(); }
    // Moves the ranges through an edit; returns whether any range changed.
    bool follow(const TextEdit &edit);
    // Indexes [first, last) of the ranges that share at least one character with range.
    std::pair<int, int> overlapping(TextRange range) const;
    // Whether some range holds the character that starts at position.
    bool contains(TextPosition position) const;

private:
    std::vector<TextRange> ranges_;
};
