#pragma once

#include "text/buffer/text_position.h"

#include <QtCore/qnamespace.h>

class TextBuffer;

// Where the caret goes, as plain functions of the text (no view): one function per motion,
// so that each can change on its own. Positions are taken as the nearest caret stop (see
// caret_stop); a motion never goes past the start or the terminating line feed, and never
// between a CR and the line feed after it: CR LF is crossed as one line end.

// Any of the motions below that goes from one place to another.
using MotionFunction = TextPosition (*)(const TextBuffer &buffer, TextPosition p);

// The nearest place where the caret may stand: not after the terminating line feed, and
// before the CR of a CR LF instead of inside it (see line_ends.h).
TextPosition caret_stop(const TextBuffer &buffer, TextPosition p);

// One user-perceived character on (a letter with its combining marks, a flag, an emoji
// sequence), or to the start of the next line; stays at the end of the last line.
TextPosition next_character(const TextBuffer &buffer, TextPosition p);
// One user-perceived character back, or to the end of the previous line; stays at the
// start.
TextPosition previous_character(const TextBuffer &buffer, TextPosition p);
// One code point back, or to the end of the previous line: what Backspace deletes, as in
// Windows text fields, so that a mark typed by mistake goes without its letter.
TextPosition previous_code_point(const TextBuffer &buffer, TextPosition p);
// Past the rest of the word (see WordUnit: Chinese by its dictionary words) or run of
// punctuation, then past the white space after it; at a line end, to the next line.
TextPosition next_word(const TextBuffer &buffer, TextPosition p);
// Back over white space, then to the start of the word or run of punctuation before; at a
// line start, to the end of the previous line.
TextPosition previous_word(const TextBuffer &buffer, TextPosition p);
// The word, white space run or punctuation run that holds the character at p, as
// double-click selects it; at a line end the last one.
TextRange word_at(const TextBuffer &buffer, TextPosition p);
TextPosition line_start(const TextBuffer &buffer, TextPosition p);
// The end of p's line, before the CR of a CR LF.
TextPosition line_end(const TextBuffer &buffer, TextPosition p);
// The whole line with its line end, as triple-click selects it; the last line without the
// terminating line feed nor a CR before it.
TextRange line_at(const TextBuffer &buffer, TextPosition p);

// The direction of the line as a paragraph: right to left when its first strong character
// is (Hebrew, Arabic, ...), else left to right, as the toolkit decides it for a block of
// text whose direction is left automatic.
Qt::LayoutDirection paragraph_direction(const TextBuffer &buffer, int line);
