#include "document/ill_formed_bytes.h"

#include "document/utf8_decoder.h"
#include "text/buffer/code_points.h"
#include "text/buffer/text_buffer.h"

#include <algorithm>

namespace {

TextPosition end_of(const IllFormedBytes::Entry &entry)
{
    return {entry.start.line, entry.start.column + entry.count};
}

}  // namespace

IllFormedBytes::IllFormedBytes(IllFormedRuns runs, const TextBuffer &buffer) : bytes_(runs.bytes())
{
    entries_.reserve(runs.runs().size());
    int line = 1;
    qint64 line_start = 0;  // UTF-16 offset of the line in the whole text
    // A place on the line whose column is known, so that a line with surrogate pairs is
    // counted once however many runs it holds.
    qsizetype known_index = 0;
    int known_column = 0;
    qint64 byte_offset = 0;
    for (const IllFormedRuns::Run &run : runs.runs()) {
        while (line < buffer.line_count() &&
               run.offset > line_start + buffer.line_text(line).size()) {
            line_start += buffer.line_text(line).size() + 1;
            ++line;
            known_index = 0;
            known_column = 0;
        }
        const QString &text = buffer.line_text(line);
        const qint64 index = run.offset - line_start;
        if (index < known_index || index + run.count > text.size())
            break;  // not the text the runs were decoded into
        int column = int(index);
        int count = run.count;
        if (buffer.line_has_surrogates(line)) {
            const QStringView units(text);
            column = known_column + code_point_count(units.mid(known_index, index - known_index));
            count = code_point_count(units.mid(index, run.count));
            known_index = qsizetype(index);
            known_column = column;
        }
        entries_.push_back({{line, column}, count, run.length, byte_offset});
        byte_offset += run.length;
    }
}

void IllFormedBytes::apply(const TextEdit &edit)
{
    if (entries_.empty())
        return;
    // The entries in [first, after) hold deleted characters or the place of the insertion
    // strictly inside; those from after on lie wholly after the deleted text.
    const auto first = std::partition_point(
        entries_.begin(), entries_.end(), [&](const Entry &e) { return end_of(e) <= edit.start; });
    const auto after = std::partition_point(
        first, entries_.end(), [&](const Entry &e) { return e.start < edit.removed_end; });
    // An entry lies on one line, so a place of the edit strictly inside it is on its line.
    std::vector<Entry> kept;
    for (auto it = first; it != after; ++it) {
        const Entry &e = *it;
        if (e.start < edit.start)
            kept.push_back(part(e, 0, edit.start.column - e.start.column, e.start));
        if (edit.removed_end < end_of(e)) {
            const int skip = edit.removed_end.column - e.start.column;
            kept.push_back(part(e, skip, e.count - skip, edit.inserted_end));
        }
    }
    // Entries on the line where the deleted text ended move with the text after it; those on
    // later lines only change their line, not at all when the edit keeps the line count.
    const int line_shift = edit.inserted_end.line - edit.removed_end.line;
    for (auto it = after; it != entries_.end(); ++it) {
        if (it->start.line == edit.removed_end.line)
            it->start = moved_by_edit(it->start, edit, Gravity::right);
        else if (line_shift == 0)
            break;
        else
            it->start.line += line_shift;
    }
    if (first != after || !kept.empty())
        entries_.insert(entries_.erase(first, after), kept.begin(), kept.end());
    if (entries_.empty()) {
        entries_ = {};
        bytes_ = QByteArray();
    }
}

IllFormedBytes::Entry IllFormedBytes::part(const Entry &entry, int skip, int count,
                                           TextPosition start) const
{
    const qsizetype skipped = length_of_first(entry, skip);
    const qsizetype length = length_of_first(entry, skip + count) - skipped;
    return {start, count, int(length), entry.offset + skipped};
}

qsizetype IllFormedBytes::length_of_first(const Entry &entry, int count) const
{
    // Where each character's bytes end depends on the bytes alone: decoding them again finds
    // the same sequences and maximal subparts.
    const QByteArrayView all = bytes(entry);
    qsizetype at = 0;
    for (int k = 0; k < count && at < all.size(); ++k)
        at += Utf8Decoder::sequence_length(all.sliced(at));
    return at;
}
