#pragma once

#include "text/buffer/text_position.h"

// One match of a search: its start as found, and its length in characters. The end is
// worked out against the current text at each use (start plus length characters).
struct FindMatch
{
    TextPosition start_pos;
    int length = 0;

    friend constexpr bool operator==(const FindMatch &, const FindMatch &) = default;
};
