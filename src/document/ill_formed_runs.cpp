#include "document/ill_formed_runs.h"

#include <climits>

void IllFormedRuns::add(qint64 offset, int count, QByteArrayView bytes)
{
    // A run right after the last one in the text means no other character came between, so
    // no byte did either: the bytes follow on in the file too.
    if (!runs_.empty()) {
        Run &last = runs_.back();
        if (last.offset + last.count == offset && qint64(last.count) + count <= INT_MAX &&
            qint64(last.length) + bytes.size() <= INT_MAX) {
            last.count += count;
            last.length += int(bytes.size());
            bytes_.append(bytes);
            return;
        }
    }
    runs_.push_back({offset, count, int(bytes.size())});
    bytes_.append(bytes);
}

qint64 IllFormedRuns::memory() const
{
    return qint64(runs_.capacity() * sizeof(Run)) + bytes_.capacity();
}
