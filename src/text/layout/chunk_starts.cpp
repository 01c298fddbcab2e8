#include "text/layout/chunk_starts.h"

#include "text/buffer/code_points.h"
#include "text/buffer/line_chunks.h"
#include "text/buffer/text_buffer.h"

#include <algorithm>

ChunkStarts::ChunkStarts(const TextBuffer &buffer, RowStarts row_starts)
    : buffer_(buffer), row_starts_(std::move(row_starts))
{}

ChunkStarts::KnownStarts &ChunkStarts::known(int line)
{
    KnownStarts &known = lines_[line];
    if (known.starts.empty()) {
        known.length = buffer_.line_text(line).size();
        known.starts.assign(size_t(line_chunk_count(known.length)), -1);
        known.starts[0] = 0;
    }
    return known;
}

int ChunkStarts::start(int line, int chunk)
{
    if (chunk <= 0)
        return 0;
    const QString &text = buffer_.line_text(line);
    std::vector<int> &starts = known(line).starts;
    if (size_t(chunk) >= starts.size())
        return int(text.size());
    // Back to the nearest start already known or to the segment's fixed start, then
    // forwards, each start from the one before.
    int k = chunk;
    while (k % chunks_per_segment != 0 && starts[size_t(k)] < 0)
        --k;
    if (starts[size_t(k)] < 0)
        starts[size_t(k)] = line_chunk_start(text, k);
    for (++k; k <= chunk; ++k) {
        if (starts[size_t(k)] < 0)  // the rows may have met their old places on the way
            starts[size_t(k)] = found_start(line, k, starts[size_t(k - 1)]);
    }
    return starts[size_t(chunk)];
}

int ChunkStarts::found_start(int line, int chunk, int previous)
{
    const QString &text = buffer_.line_text(line);
    const int nominal = chunk * line_chunk_size;
    KnownStarts &known = lines_[line];
    std::optional<int> hint;
    if (const auto found = known.hints.find(chunk); found != known.hints.end()) {
        // Far from its nominal place the chunk would grow or shrink too much.
        if (found->second > previous && std::abs(found->second - nominal) < line_chunk_size)
            hint = found->second;
        known.hints.erase(found);
    }
    const std::vector<int> rows = row_starts_(line, previous, std::max(nominal, hint.value_or(0)));
    if (hint && std::binary_search(rows.begin(), rows.end(), *hint)) {
        // A row starts where it started before the edit, so the text from there on lays
        // out as it did: the starts that came after it hold again.
        for (auto it = known.hints.upper_bound(chunk); it != known.hints.end();
             it = known.hints.erase(it)) {
            if (known.starts[size_t(it->first)] < 0)
                known.starts[size_t(it->first)] = it->second;
        }
        return *hint;
    }
    const auto holding = std::upper_bound(rows.begin(), rows.end(), nominal);
    if (holding != rows.begin() && *std::prev(holding) > previous)
        return *std::prev(holding);
    // A row longer than a chunk (zero-width characters, say) or rows not found: the
    // nominal place, where a row break shows.
    return splits_pair(text, nominal) ? nominal - 1 : nominal;
}

int ChunkStarts::end(int line, int chunk)
{
    const qsizetype length = buffer_.line_text(line).size();
    return chunk + 1 >= line_chunk_count(length) ? int(length) : start(line, chunk + 1);
}

int ChunkStarts::chunk_of(int line, int index)
{
    const int count = line_chunk_count(buffer_.line_text(line).size());
    int chunk = std::clamp(index / line_chunk_size, 0, count - 1);
    while (chunk > 0 && index < start(line, chunk))
        --chunk;
    while (chunk + 1 < count && index >= start(line, chunk + 1))
        ++chunk;
    return chunk;
}

std::optional<LineChange> ChunkStarts::follow(const TextEdit &edit)
{
    const int delta = edit.inserted_end.line - edit.removed_end.line;
    const bool within_one_line = edit.start.line == edit.removed_end.line && delta == 0;
    std::map<int, KnownStarts> kept;
    std::optional<LineChange> change;
    for (auto &[line, known] : lines_) {
        if (line > edit.removed_end.line) {
            kept.emplace(line + delta, std::move(known));
        } else if (line < edit.start.line) {
            kept.emplace(line, std::move(known));
        } else if (within_one_line) {
            const QString &text = buffer_.line_text(line);
            const int from = buffer_.utf16_index(line, edit.start.column);
            const qsizetype shift = text.size() - known.length;
            const qsizetype old_to = buffer_.utf16_index(line, edit.inserted_end.column) - shift;
            change = LineChange{line, from, old_to, shift};
            kept.emplace(line, followed(known, text, from, old_to));
        }
    }
    lines_ = std::move(kept);
    return change;
}

ChunkStarts::KnownStarts ChunkStarts::followed(const KnownStarts &old, const QString &text,
                                               int from, qsizetype old_to) const
{
    const qsizetype shift = text.size() - old.length;
    const int old_count = int(old.starts.size());
    const int count = line_chunk_count(text.size());
    const int both = std::min(old_count, count);
    KnownStarts now{std::vector<int>(size_t(count), -1), text.size(), {}};
    now.starts[0] = 0;

    // The chunk that held the edit, as far as the known starts tell.
    int holding = 0;
    for (int k = 1; k < old_count && (old.starts[size_t(k)] < 0 || old.starts[size_t(k)] <= from);
         ++k) {
        if (old.starts[size_t(k)] >= 0)
            holding = k;
    }
    // An edit can move the break before the row it is in, and that row may hold the
    // previous chunk's start: only the starts before that one stay true, and the fixed
    // start of the edit's own segment, which the text before the edit alone decides.
    const int segment = holding - holding % chunks_per_segment;
    const int keep = std::clamp(holding - 1, 1, both);
    std::copy(old.starts.begin(), old.starts.begin() + keep, now.starts.begin());
    if (segment < both)
        now.starts[size_t(segment)] = old.starts[size_t(segment)];

    // Fixed starts after the edit move with their text, so that the rows after it stay as
    // they were; one that would stray a chunk from its nominal place is found afresh.
    for (int first = segment + chunks_per_segment; first < both; first += chunks_per_segment) {
        const int fixed = old.starts[size_t(first)];
        if (fixed >= old_to && std::abs(fixed + shift - first * line_chunk_size) < line_chunk_size)
            now.starts[size_t(first)] = int(fixed + shift);
    }
    // The starts of a moved segment move with it; those after the edit in its own segment
    // become hints: if the new rows meet one of them, the rest hold again.
    for (int first = segment; first < both; first += chunks_per_segment) {
        const int next = first + chunks_per_segment;
        if (first > segment && now.starts[size_t(first)] < 0)
            continue;
        const qsizetype limit = next >= count                   ? text.size()
                                : now.starts[size_t(next)] >= 0 ? now.starts[size_t(next)]
                                                                : line_chunk_start(text, next);
        for (int k = std::max(first + 1, keep); k < std::min(next, both); ++k) {
            const auto hint = old.hints.find(k);
            const int place = old.starts[size_t(k)] >= 0 ? old.starts[size_t(k)]
                              : hint != old.hints.end()  ? hint->second
                                                         : -1;
            if (place < old_to || place + shift >= limit)
                continue;
            if (first == segment)
                now.hints.emplace(k, int(place + shift));
            else if (old.starts[size_t(k)] >= 0)
                now.starts[size_t(k)] = int(place + shift);
        }
    }
    return now;
}
