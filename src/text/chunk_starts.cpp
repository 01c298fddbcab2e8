#include "text/chunk_starts.h"

#include "text/code_points.h"
#include "text/line_chunks.h"
#include "text/text_buffer.h"

#include <algorithm>

ChunkStarts::ChunkStarts(const TextBuffer &buffer, RowStartOf row_start_of)
    : buffer_(buffer), row_start_of_(std::move(row_start_of))
{}

int ChunkStarts::start(int line, int chunk)
{
    if (chunk <= 0)
        return 0;
    const QString &text = buffer_.line_text(line);
    if (chunk % chunks_per_segment == 0)
        return line_chunk_start(text, chunk);
    std::vector<int> &starts = starts_[line];
    if (starts.empty())
        starts.assign(size_t(line_chunk_count(text.size())), -1);
    // Back to the nearest start already known (a segment's first chunk is always known),
    // then forwards, each start from the one before.
    int known = chunk;
    while (known % chunks_per_segment != 0 && starts[size_t(known)] < 0)
        --known;
    int previous =
        known % chunks_per_segment == 0 ? line_chunk_start(text, known) : starts[size_t(known)];
    for (int k = known + 1; k <= chunk; ++k) {
        starts[size_t(k)] = found_start(line, k, previous);
        previous = starts[size_t(k)];
    }
    return starts[size_t(chunk)];
}

int ChunkStarts::found_start(int line, int chunk, int previous)
{
    const QString &text = buffer_.line_text(line);
    const int nominal = chunk * line_chunk_size;
    const std::optional<int> row_start = row_start_of_(line, previous, nominal);
    if (row_start && *row_start > previous)
        return *row_start;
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

void ChunkStarts::follow(const TextEdit &edit)
{
    const int delta = edit.inserted_end.line - edit.removed_end.line;
    std::map<int, std::vector<int>> kept;
    for (auto &[line, starts] : starts_) {
        if (line > edit.removed_end.line)
            kept.emplace(line + delta, std::move(starts));
        else if (line < edit.start.line)
            kept.emplace(line, std::move(starts));
        else if (line == edit.start.line && edit.start.line == edit.removed_end.line && delta == 0)
            kept.emplace(line, starts_before(starts, line, edit.start.column));
    }
    starts_ = std::move(kept);
}

std::vector<int> ChunkStarts::starts_before(std::vector<int> starts, int line, int column) const
{
    const int index = buffer_.utf16_index(line, column);
    // The chunk that held the edit, as far as the known starts tell; a segment's fixed
    // start lies at or a little before its nominal place.
    size_t holding = 0;
    for (size_t k = 1; k < starts.size(); ++k) {
        const int start = k % chunks_per_segment == 0 ? int(k) * line_chunk_size : starts[k];
        if (start < 0 || start > index)
            break;
        holding = k;
    }
    // An edit can move the break before the row it is in, and that row may hold the
    // previous chunk's start: only the starts before that one stay true.
    const size_t keep = holding >= 2 ? holding - 1 : 1;
    starts.resize(size_t(line_chunk_count(buffer_.line_text(line).size())), -1);
    std::fill(starts.begin() + qsizetype(std::min(keep, starts.size())), starts.end(), -1);
    return starts;
}
