#pragma once

#include <QtGlobal>

#include <optional>

// What shows that an open file was changed: which file it is, its size, and the times of its
// last write and of its last change of any kind (nanoseconds since 1970, UTC). Two equal states,
// taken before and after a read, show that nothing wrote to the file in between (to the file
// system's resolution).
struct OpenFileState
{
    quint64 device = 0;
    quint64 file = 0;
    qint64 size = 0;
    qint64 written_ns = 0;
    qint64 changed_ns = 0;

    friend bool operator==(const OpenFileState &, const OpenFileState &) = default;
};

// The state of the file open under the C runtime's descriptor (on Windows, through the
// handle behind it); nothing when the system does not tell.
std::optional<OpenFileState> open_file_state(int descriptor);
