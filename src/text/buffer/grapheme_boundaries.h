#pragma once

#include <QStringView>

// Boundaries of user-perceived characters (extended grapheme clusters: a letter with its
// combining marks, an emoji with its modifiers and joined emoji, a flag's two regional
// indicators, a Hangul syllable of jamo) in one line: the places where the caret may stand.
// Indices are UTF-16 indices into the line; the caller converts from and to columns.

// The first boundary after index; the end of the line at most.
qsizetype next_grapheme_boundary(QStringView line, qsizetype index);
// The last boundary before index; 0 at least.
qsizetype previous_grapheme_boundary(QStringView line, qsizetype index);
// index itself when it is a boundary, else the start of the character it falls in.
qsizetype grapheme_start_at(QStringView line, qsizetype index);
