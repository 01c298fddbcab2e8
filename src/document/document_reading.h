#pragma once

#include "document/file_failure.h"

#include <QString>

#include <functional>
#include <optional>

// The reading rule in one pass: the file is read in pieces and each piece is decoded at
// once, straight into the text that the editing area then takes over, so that the bytes
// are never all held at the same time. Nothing when the file cannot be read. The text is
// the same as decode_document gives for all the bytes. When it fails, failure (if given)
// says why.
constexpr qsizetype document_piece_size = 256 * 1024;
std::optional<QString> read_document_text(const QString &path,
                                          qsizetype piece_size = document_piece_size,
                                          FileFailure *failure = nullptr);

// The same from any source of bytes: read(to, max) stores up to max bytes at to and returns
// how many, 0 at the end, -1 on an error. The expected size only sets the first room.
std::optional<QString> decode_in_pieces(const std::function<qint64(char *, qint64)> &read,
                                        qint64 expected_size, qsizetype piece_size);
