#pragma once

#include "document/ill_formed_runs.h"
#include "text/buffer/text_position.h"

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

class TextBuffer;

// The bytes that the U+FFFDs of an opened file stand for, so that a save writes them back
// instead of EF BF BD. Each entry is a stretch of one line that came from the file: U+FFFDs
// of ill-formed bytes, with the short well-formed gaps between them, and the file's bytes of
// the whole stretch. A stretch never holds a line feed. The entries follow the text through
// every edit as ranges do: an edit drops the characters it deletes with their bytes, and
// text inserted inside a stretch splits it, so that a U+FFFD the user typed or pasted is
// never one of them. Each character of a stretch stands for the bytes that decoding them
// alone gives it (a maximal subpart for a U+FFFD, the whole sequence for any other), which
// is how a stretch is split. A valid UTF-8 file has no entry at all.
class IllFormedBytes
{
public:
    struct Entry
    {
        TextPosition start;
        int count = 0;      // characters, so the entry ends at start.column + count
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
    // The count characters of entry after its first skip, now at start.
    Entry part(const Entry &entry, int skip, int count, TextPosition start) const;
    // How many bytes the first count characters of entry stand for.
    qsizetype length_of_first(const Entry &entry, int count) const;

    std::vector<Entry> entries_;
    QByteArray bytes_;
};
