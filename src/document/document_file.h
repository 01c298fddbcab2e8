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

// Writes the bytes to a new file named like "XXXXXX.txt" in the folder and leaves it there,
// for a program that reads it later (printing); its path, or nothing when the file could not
// be made or written whole. Then failure (if given) says why, and made holds the file's path
// if it was made.
std::optional<QString> write_print_file(const QString &folder, const QByteArray &bytes,
                                        FileFailure *failure = nullptr, QString *made = nullptr);
