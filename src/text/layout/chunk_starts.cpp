#include "text/layout/chunk_starts.h"

#include "text/buffer/line_chunks.h"
#include "text/buffer/text_buffer.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <type_traits>

namespace {

// Chunks and where their old starts (or hints) stand now, in order.
using Places = std::vector<std::pair<int, qsizetype>>;

template <typename Starts, typename Moved>
Places moved_places(const Starts &starts, int first, int inside, const Moved &moved)
{
    Places places;
    for (int k = first + 1; k < inside; ++k) {
        int place = -1;
        if constexpr (std::is_same_v<Starts, std::vector<int>>) {
            place = starts[size_t(k)];
        } else if (const auto found = starts.find(k); found != starts.end()) {
            place = found->second;
        }
        if (place >= 0 && moved(place) >= 0)
            places.emplace_back(k, moved(place));
    }
    return places;
}

qsizetype last_at_or_before(const Places &places, qsizetype change, qsizetype none)
{
    qsizetype last = none;
    for (const auto &[k, place] : places) {
        if (place <= change)
            last = place;
    }
    return last;
}

}  // namespace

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
    // forwards, each start from the one before, in batches that double in length: a short
    // walk lays out little text, a long one few layouts.
    int k = chunk;
    while (k % chunks_per_segment != 0 && starts[size_t(k)] < 0)
        --k;
    if (starts[size_t(k)] < 0)
        starts[size_t(k)] = line_chunk_start(text, k);
    for (int batch = 1; k < chunk; batch *= 2) {
        while (k < chunk && starts[size_t(k + 1)] >= 0)  // the rows may have met old places
            ++k;
        if (k < chunk)
            find_starts(line, k + 1, std::min(chunk, k + batch));
    }
    return starts[size_t(chunk)];
}

int ChunkStarts::segment_end(int line, int chunk)
{
    KnownStarts &known = lines_[line];
    const int next = chunk - chunk % chunks_per_segment + chunks_per_segment;
    if (size_t(next) >= known.starts.size())
        return int(known.length);
    // Known whenever a start inside the segment is, so that an edit can tell whether the
    // segment's text stayed the same.
    if (known.starts[size_t(next)] < 0)
        known.starts[size_t(next)] = line_chunk_start(buffer_.line_text(line), next);
    return known.starts[size_t(next)];
}

void ChunkStarts::find_starts(int line, int first, int last)
{
    KnownStarts &known = lines_[line];
    const int end = segment_end(line, first);
    std::vector<int> &starts = known.starts;
    // The hints near their chunk's nominal place (far from it the chunk would grow or
    // shrink too much); the rows are laid out far enough to meet them.
    std::map<int, int> hints;
    int target = std::max(last * line_chunk_size, starts[size_t(first - 1)]);
    for (auto it = known.hints.lower_bound(first); it != known.hints.end() && it->first <= last;
         it = known.hints.erase(it)) {
        if (it->second < end &&
            std::abs(it->second - it->first * line_chunk_size) < line_chunk_size) {
            hints.insert(*it);
            target = std::max(target, it->second);
        }
    }
    const std::vector<int> rows = row_starts_(line, starts[size_t(first - 1)], end, target);
    for (int k = first; k <= last; ++k) {
        if (starts[size_t(k)] >= 0)
            continue;
        const int previous = starts[size_t(k - 1)];
        if (const auto hint = hints.find(k);
            hint != hints.end() && hint->second >= previous &&
            std::binary_search(rows.begin(), rows.end(), hint->second)) {
            // A row starts where it started before the change, so the text from there on
            // to the segment's end lays out as it did: the starts that came after it there
            // hold again.
            starts[size_t(k)] = hint->second;
            confirm_hints_after(known, k, hints);
            continue;
        }
        // The row that holds the nominal place: the previous chunk's when a row is longer
        // than a chunk, which leaves that chunk empty.
        const auto holding = std::upper_bound(rows.begin(), rows.end(), k * line_chunk_size);
        starts[size_t(k)] =
            holding == rows.begin() ? previous : std::max(previous, *std::prev(holding));
    }
}

void ChunkStarts::confirm_hints_after(KnownStarts &known, int chunk,
                                      const std::map<int, int> &taken)
{
    const int next_segment = chunk - chunk % chunks_per_segment + chunks_per_segment;
    for (auto it = taken.upper_bound(chunk); it != taken.end(); ++it) {
        if (known.starts[size_t(it->first)] < 0)
            known.starts[size_t(it->first)] = it->second;
    }
    for (auto it = known.hints.upper_bound(chunk);
         it != known.hints.end() && it->first < next_segment; it = known.hints.erase(it)) {
        if (known.starts[size_t(it->first)] < 0)
            known.starts[size_t(it->first)] = it->second;
    }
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
                                               int from, qsizetype old_to)
{
    constexpr qsizetype nowhere = std::numeric_limits<qsizetype>::max();
    const qsizetype shift = text.size() - old.length;
    const int old_count = int(old.starts.size());
    const int count = line_chunk_count(text.size());
    KnownStarts now{std::vector<int>(size_t(count), -1), text.size(), {}};
    now.starts[0] = 0;
    // Where a place of the old text is now; -1 for one inside the text the edit replaced.
    // Text inserted at a place goes before what stood there.
    const auto moved = [&](qsizetype place) -> qsizetype {
        return place < from ? place : place >= old_to ? place + shift : -1;
    };

    for (int first = 0; first < std::min(old_count, count); first += chunks_per_segment) {
        const int next = first + chunks_per_segment;
        const int inside = std::min({next, old_count, count});
        const qsizetype old_start = old.starts[size_t(first)];
        const qsizetype old_end = next < old_count ? old.starts[size_t(next)] : old.length;
        // Starts inside a segment are known only with both its ends.
        if (old_start < 0 || old_end < 0)
            continue;
        const int start = line_chunk_start(text, first);
        const qsizetype end = next < count ? line_chunk_start(text, next) : text.size();
        now.starts[size_t(first)] = start;
        if (next < count)
            now.starts[size_t(next)] = int(end);
        // Text inserted at the segment's end goes into it.
        const bool edited =
            (from < old_end && old_to > old_start) || (from == old_to && from == old_end);
        const bool same_start = moved(old_start) == start;
        const bool same_end = moved(old_end) == end;
        if (!edited && same_start && same_end) {
            // The same text, maybe moved: its rows moved with it.
            for (int k = first + 1; k < inside; ++k) {
                if (old.starts[size_t(k)] >= 0)
                    now.starts[size_t(k)] = int(moved(old.starts[size_t(k)]));
            }
            for (auto it = old.hints.upper_bound(first);
                 it != old.hints.end() && it->first < inside; ++it)
                now.hints.emplace(it->first, int(moved(it->second)));
            continue;
        }

        // The rows up to the row before the one that holds the first change stay: so do
        // the starts before the last start found at or before that change. A segment that
        // starts elsewhere keeps none.
        const qsizetype end_change =
            same_end ? nowhere
                     : std::min(end, moved(old_end) >= 0 ? moved(old_end) : qsizetype(from));
        const qsizetype first_change = std::min({same_start ? nowhere : qsizetype(start),
                                                 edited ? qsizetype(from) : nowhere, end_change});
        const Places found = moved_places(old.starts, first, inside, moved);
        const qsizetype kept_before = last_at_or_before(found, first_change, start);
        for (const auto &[k, place] : found) {
            if (place < kept_before)
                now.starts[size_t(k)] = int(place);
        }
        // Rows after the edit, or after a fixed start that moved off its text, that meet the
        // old rows again lay out as they did, up to the rows that a change of the segment's
        // end can move. The places found after the change become hints; where none were,
        // the hints of an earlier change stay. The two never mix: rows that meet one of them
        // tell nothing of the other.
        const qsizetype hints_from =
            std::max(edited ? qsizetype(from) : -1,
                     same_start ? -1 : std::max(qsizetype(start), moved(old_start)));
        Places hints;
        if (edited || !same_start)
            std::copy_if(found.begin(), found.end(), std::back_inserter(hints),
                         [&](const auto &known) { return known.second >= hints_from; });
        if (hints.empty()) {
            for (const auto &[k, place] : moved_places(old.hints, first, inside, moved)) {
                if (place >= hints_from)
                    hints.emplace_back(k, place);
            }
        }
        const qsizetype hints_before =
            same_end ? nowhere : last_at_or_before(hints, end_change, -1);
        for (const auto &[k, place] : hints) {
            if (place < hints_before && place < end)
                now.hints.emplace(k, int(place));
        }
    }
    return now;
}
