#pragma once

#include "document/ill_formed_runs.h"
#include "text/buffer/text_position.h"

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

class TextBuffer;

// The bytes that the U+FFFDs of an opened file stand for, so that a save writes them back
// instead of EF BF BD. Each entry is a run of U+FFFDs on one line that came from
// consecutive ill-formed bytes; a run never holds a line feed, which is well-formed. The
// entries follow the text through every edit as ranges do: an edit drops the U+FFFDs it
// deletes with their bytes, and text inserted inside a run splits it, so that a U+FFFD the
// user typed or pasted is never one of them. A valid UTF-8 file has no entry at all.
class IllFormedBytes
{
public:
    struct Entry
    {
        TextPosition start;
        int count = 0;      // U+FFFDs, so the entry ends at start.column + count
        int length = 0;     // bytes
        qint64 offset = 0;  // where the bytes start in the shared array
    };

    IllFormedBytes() = default;
    // Places the decoder's runs in the text they were decoded into, which buffer now holds.
    IllFormedBytes(IllFormedRuns runs, const TextBuffer &buffer);

    bool is_empty() const { return entries_.empty(); }
    // In the order of the text.
    const std::vector<Entry> &entries() const { return entries_; }
    QByteArrayView bytes(const Entry &entry) const
    {
        return QByteArrayView(bytes_).sliced(entry.offset, entry.length);
    }

    // Follows the text through one edit.
    void apply(const TextEdit &edit);

private:
    // The count U+FFFDs of entry after its first skip, now at start.
    Entry part(const Entry &entry, int skip, int count, TextPosition start) const;
    // How many bytes the first count U+FFFDs of entry stand for.
    qsizetype length_of_first(const Entry &entry, int count) const;

    std::vector<Entry> entries_;
    QByteArray bytes_;
};
