#pragma once

#include "text/text_position.h"

#include <functional>
#include <map>
#include <optional>
#include <vector>

class TextBuffer;

// Where each chunk of a long line starts, so that chunking never shows in the wrapping:
// chunk k starts at the display row that holds UTF-16 index k × line_chunk_size, as the
// rows of the whole line fall. Rows depend on all the text before them, so each start is
// found from the one before, chunk by chunk; to bound that walk, every
// chunks_per_segment-th chunk starts at a fixed place (line_chunk_start), which only lines
// of more than a segment's length can show. Starts are kept until the line is edited or
// the rows change (width or font).
class ChunkStarts
{
public:
    // The start of the row that holds `target` when the line's text is laid out from
    // `from`, itself a row start; nothing when no row holds it with certainty.
    using RowStartOf = std::function<std::optional<int>(int line, int from, int target)>;

    ChunkStarts(const TextBuffer &buffer, RowStartOf row_start_of);

    int start(int line, int chunk);
    // Where the chunk ends: the next chunk's start, or the line's end.
    int end(int line, int chunk);
    // The chunk that shows the UTF-16 index; a start belongs to the chunk it starts.
    int chunk_of(int line, int index);

    void forget() { starts_.clear(); }
    // Keeps what the edit leaves true: the starts of untouched lines, renumbered, and of
    // an edited line the starts that come before the edit by more than a chunk.
    void follow(const TextEdit &edit);

private:
    const TextBuffer &buffer_;
    RowStartOf row_start_of_;
    std::map<int, std::vector<int>> starts_;  // by line; -1 where not found yet

    int found_start(int line, int chunk, int previous);
    // The starts of an edited line that the edit at `column` leaves true; the rest unknown.
    std::vector<int> starts_before(std::vector<int> starts, int line, int column) const;
};
