#pragma once

#include "find/find_match.h"

#include <QList>
#include <QString>
#include <QStringView>

class TextBuffer;

// Number of characters (code points) of a term; a lone surrogate counts as one, as it does
// in the columns of a TextBuffer.
int term_length(QStringView term);

// Every non-overlapping occurrence of term in buffer, in text order, found in one pass:
// exact, case-sensitive and literal, a line feed in the term matching a line end.
QList<FindMatch> search_matches(const TextBuffer &buffer, const QString &term);

// The range a stored match covers in the current text: its start taken as the nearest
// existing position, its end that many characters further on, stopping at the end of the
// text. Empty when the start now lies at the end of the text.
TextRange match_range(const TextBuffer &buffer, const FindMatch &match);
