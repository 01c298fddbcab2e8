#pragma once

#include "text/buffer/text_position.h"

#include <utility>
#include <vector>

class TextBuffer;

// The steps the view scrolls by: every line is one unit, and a long line one unit per
// chunk, so that the scrollbar moves through a huge line as through many lines. Only the
// long lines are listed, so that mapping costs O(log long lines).
class ScrollUnits
{
public:
    // Updates the list after an edit; the buffer already holds the new text.
    void follow(const TextBuffer &buffer, const TextEdit &edit);

    int count(int line_count) const { return line_count + extra_before_.back(); }
    int unit_of(int line, int chunk) const;
    // The line and chunk of a unit.
    std::pair<int, int> line_of(int unit) const;

private:
    struct LongLine
    {
        int line;
        int chunks;
    };

    std::vector<LongLine> long_lines_;  // sorted by line
    std::vector<int> extra_before_{0};  // extra units of the long lines before index i

    size_t first_at_or_after(int line) const;
};
