#pragma once

#include "document/file_failure.h"

#include <QByteArray>
#include <QString>

#include <optional>

// All bytes of a regular file, or nothing if it cannot be read. A directory, a FIFO or a
// device is refused without reading from it, so that a pipe or /dev/zero never blocks.
std::optional<QByteArray> read_document_file(const QString &path);

// Replaces the file's contents with the bytes, or creates it. The old file stays intact
// unless the whole write succeeded; a replaced file keeps its permissions, and a symbolic
// link keeps pointing to its target, which receives the bytes. When it fails, failure (if
// given) says why.
bool write_document_file(const QString &path, const QByteArray &bytes,
                         FileFailure *failure = nullptr);
