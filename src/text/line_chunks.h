#pragma once

#include <QStringView>

// A long line is laid out and scrolled in chunks of about line_chunk_size UTF-16 units, so
// that only the chunks near the view are ever shaped. Each chunk boundary depends only on
// the text just before it: finding one never scans the whole line.
inline constexpr int line_chunk_size = 1024;

// Number of chunks of a line of the given UTF-16 length, at least one.
int line_chunk_count(qsizetype length);
// UTF-16 index where chunk k of the line starts; boundaries prefer the place just after a
// white space character and never split a surrogate pair.
int line_chunk_start(QStringView line, int chunk);
// The chunk that shows the UTF-16 index; a boundary belongs to the chunk it starts.
int line_chunk_of(QStringView line, int index);
