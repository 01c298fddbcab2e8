#pragma once

#include "text/buffer/text_position.h"

#include <QList>

class TextBuffer;

// One range per line that holds a character that is not white space, from its first to
// just after its last such character, in text order. Line feeds are never inside a range.
QList<TextRange> trimmed_line_ranges(const TextBuffer &buffer);
