#pragma once

#include "document/file_failure.h"
#include "platform/open_file_state.h"

#include <QtGlobal>

#include <memory>

class QString;

// A regular file opened for reading from start to end in pieces. A directory, a FIFO or a
// device is refused without reading from it, so that a pipe or /dev/zero never blocks. The
// file is closed when the reader is destroyed.
class DocumentFileReader
{
public:
    explicit DocumentFileReader(const QString &path);
    ~DocumentFileReader();
    DocumentFileReader(const DocumentFileReader &) = delete;
    DocumentFileReader &operator=(const DocumentFileReader &) = delete;

    // False when the path is no regular file or cannot be opened.
    bool is_open() const;
    // The size when the file was opened; it may grow or shrink while it is read.
    qint64 size() const { return size_; }
    // Reads up to max bytes into to: the number read, 0 at the end, -1 on a read error.
    qint64 read(char *to, qint64 max);
    // The open file's identity, size and times now; nothing when the system does not tell.
    std::optional<OpenFileState> state() const;
    // Why the file could not be opened or the last read failed.
    const FileFailure &failure() const { return failure_; }

private:
    struct Handle;
    std::unique_ptr<Handle> handle_;
    qint64 size_ = 0;
    FileFailure failure_;
};
