#pragma once

#include "document/file_failure.h"
#include "document/ill_formed_runs.h"
#include "text/buffer/shared_lines.h"

#include <QString>

#include <functional>
#include <optional>

// The reading rule in one pass: the file is read in pieces and each piece is decoded at
// once, straight into the text that the editing area then takes over, so that the bytes
// are never all held at the same time. Nothing when the file cannot be read. The text is
// the same as decode_document gives for all the bytes. When it fails, failure (if given)
// says why.
//
// A file that the editing area cannot hold (see DocumentSizeLimit) is refused as too large,
// before reading where its size tells. progress, if given, is told after each piece how many
// bytes of how many have been read, and stops the reading by returning false. shape, if
// given, receives the text's shape (as shape_of gives it), found while decoding.
// ill_formed, if given, receives the runs of ill-formed bytes that became U+FFFDs, and their
// memory counts towards the limit.
using ReadProgress = std::function<bool(qint64 read, qint64 size)>;
constexpr qsizetype document_piece_size = 256 * 1024;
std::optional<QString>
read_document_text(const QString &path, qsizetype piece_size = document_piece_size,
                   FileFailure *failure = nullptr, const ReadProgress &progress = {},
                   TextShape *shape = nullptr, IllFormedRuns *ill_formed = nullptr);

// The same from any source of bytes: read(to, max) stores up to max bytes at to and returns
// how many, 0 at the end, -1 on an error. The expected size only sets the first room.
std::optional<QString> decode_in_pieces(const std::function<qint64(char *, qint64)> &read,
                                        qint64 expected_size, qsizetype piece_size,
                                        TextShape *shape = nullptr,
                                        IllFormedRuns *ill_formed = nullptr);
