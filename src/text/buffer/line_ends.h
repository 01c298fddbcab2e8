#pragma once

#include <QString>
#include <QStringView>

class TextBuffer;

// Line ends as the caret sees them. Every line is followed by a line feed (the last one by
// the terminating line feed), so a CR that ends a line stands before a line feed, and CR LF
// is one user-perceived character: the caret never stands between the two, and for it that
// CR belongs to the line end. The buffer keeps the CR as it came.

// Whether the line ends with a CR, that is its line end is CR LF.
bool ends_with_cr_lf(const TextBuffer &buffer, int line);
// The line's text before its line end: without the CR of a CR LF.
QStringView text_before_line_end(const TextBuffer &buffer, int line);
// The column of the line's end for the caret: before the CR of a CR LF.
int line_end_column(const TextBuffer &buffer, int line);
// What Return inserts on the line: CR LF where the line ends with CR LF, so that the file
// keeps one kind of line end; else a line feed.
QString line_break_for(const TextBuffer &buffer, int line);

// Text from another program as it is pasted: each CR LF becomes a line feed, as in the
// toolkit's own text controls and as the Windows clipboard gives it; a CR alone stays a
// character.
QString pasted_line_ends(QString text);
