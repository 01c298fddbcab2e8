#pragma once

#include "text/buffer/text_position.h"

#include <functional>
#include <map>
#include <optional>
#include <vector>

class TextBuffer;

// What an edit within one line did to its UTF-16 units: those from `from` up to `old_to`
// of the old text were replaced, making the line `shift` units longer.
struct LineChange
{
    int line = 1;
    int from = 0;
    qsizetype old_to = 0;
    qsizetype shift = 0;

    // Where text that stood from start up to end before the edit stands now, if the edit
    // left it whole.
    std::optional<std::pair<qsizetype, qsizetype>> moved(qsizetype start, qsizetype end) const
    {
        if (end <= from)
            return std::pair{start, end};
        if (start >= old_to)
            return std::pair{start + shift, end + shift};
        return std::nullopt;
    }
};

// Where each chunk of a long line starts, so that chunking never shows in the wrapping:
// every chunk starts where a display row of the whole line starts. Rows depend on all the
// text before them, so each start is found from the one before, chunk by chunk: chunk k
// starts at the row that holds UTF-16 index k × line_chunk_size, which is the previous
// chunk's start when a row is longer than a chunk (that chunk is then empty and shows no
// rows). To bound that walk, every chunks_per_segment-th chunk starts at a fixed place
// (line_chunk_start), where a row break is forced: the rows of a segment are those of
// its text alone, from its fixed start to the next. An edit keeps the starts that are
// still row starts of the new text: those of segments whose text it left as it was (moved
// along), and in a segment it changed, those a row before the first change; the starts
// after the change there become hints, which hold again once the new rows meet one of
// them. A segment whose fixed start the edit moved off its text (text typed before it
// takes it past its nominal place) changes at its start. Starts are kept until the rows
// change (width or font).
class ChunkStarts
{
public:
    // The starts of the rows, in order, when the line's text from `from`, itself a row
    // start, up to `end` is laid out as a whole, up to the row that holds `target`.
    using RowStarts = std::function<std::vector<int>(int line, int from, int end, int target)>;

    ChunkStarts(const TextBuffer &buffer, RowStarts row_starts);

    int start(int line, int chunk);
    // Where the chunk ends: the next chunk's start, or the line's end.
    int end(int line, int chunk);
    // The chunk that shows the UTF-16 index; a start belongs to the chunk it starts.
    int chunk_of(int line, int index);

    void forget() { lines_.clear(); }
    // Keeps what the edit leaves true: the starts of untouched lines, renumbered, and of a
    // line edited within itself the starts that are still row starts of its new text. For
    // such a line whose starts were known, says how its text changed.
    std::optional<LineChange> follow(const TextEdit &edit);

private:
    struct KnownStarts
    {
        std::vector<int> starts;  // by chunk; -1 where not found yet
        qsizetype length = 0;     // of the line in UTF-16 units when they were found
        // Of unknown starts after an edit: where they stood before it, moved with the text.
        std::map<int, int> hints;
    };

    const TextBuffer &buffer_;
    RowStarts row_starts_;
    std::map<int, KnownStarts> lines_;

    KnownStarts &known(int line);
    // Where the segment of the chunk ends: the next segment's fixed start, or the line's end.
    int segment_end(int line, int chunk);
    // Finds the unknown starts of the chunks from first to last, in one segment, laying out
    // once from the start of the chunk before: each at the row that holds its nominal
    // place, or at its place before a change if a row starts there.
    void find_starts(int line, int first, int last);
    // Once rows met a hint at the chunk: the later hints of its segment hold, those taken
    // out for a batch included.
    static void confirm_hints_after(KnownStarts &known, int chunk, const std::map<int, int> &taken);
    // The starts that an edit of one line, which replaced its UTF-16 units from `from` up
    // to `old_to` of the old text, leaves true in the new text; the rest unknown.
    static KnownStarts followed(const KnownStarts &old, const QString &text, int from,
                                qsizetype old_to);
};
