#pragma once

#include <QByteArray>

// Deterministic benchmark documents, as UTF-8 bytes.

// Lines of mixed Chinese and ASCII text, some indented, some blank, some of white space
// only, until the document reaches about target_bytes: about 100 bytes a line, and about
// one "needle" a line on average for the search to find.
QByteArray mixed_document(qint64 target_bytes);

// One line of about target_bytes without a line feed.
QByteArray single_line_document(qint64 target_bytes);

// line_count short lines.
QByteArray short_lines_document(int line_count);
