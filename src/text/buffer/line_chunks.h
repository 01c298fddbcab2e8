#pragma once

#include <QStringView>

// A long line is laid out and scrolled in chunks of about line_chunk_size UTF-16 units, so
// that only the chunks near the view are ever shaped. Chunks start where display rows
// start (ChunkStarts), except that every chunks_per_segment-th starts at a fixed place
// that depends only on the text just before it, so that finding any chunk's start lays
// out at most one segment.
inline constexpr int line_chunk_size = 128;
inline constexpr int chunks_per_segment = 512;

// Number of chunks of a line of the given UTF-16 length, at least one.
int line_chunk_count(qsizetype length);
// The fixed place where chunk k of the line may start: the place just after a white space
// character shortly before k × line_chunk_size, else there, never inside a surrogate pair.
int line_chunk_start(QStringView line, int chunk);
