#pragma once

#include <QStringView>

#include <vector>

// The units that word motion, word deletion and double-click work with, in one line: a
// word (letters, numbers, kana or ideographs as ICU's word break iterator finds them, so
// that a run of Chinese splits into its words: 我们|的|编辑|器), a run of punctuation and
// symbols (`//`, `...`, emoji), or a run of white space. Indices are UTF-16 indices into
// the line; the caller converts from and to columns.
struct WordUnit
{
    enum class Kind { word, punctuation, space };

    qsizetype start = 0;
    qsizetype end = 0;
    Kind kind = Kind::space;

    friend bool operator==(const WordUnit &, const WordUnit &) = default;
};

// Every unit of a text, in order; together they cover it. For short texts: the functions
// below look at a window around the index instead.
std::vector<WordUnit> word_units(QStringView text);

// Where the caret goes on Ctrl+Right (and what Ctrl+Delete deletes up to): past the unit
// at index and past the white space after it; the end of the line at most.
qsizetype next_word_start(QStringView line, qsizetype index);
// Where the caret goes on Ctrl+Left (and what Ctrl+Backspace deletes back to): back past
// white space, then to the start of the unit before; 0 at least.
qsizetype previous_word_start(QStringView line, qsizetype index);
// The unit that holds the character starting at index (a double-click on it selects the
// unit); the last unit at the end of the line, an empty unit on an empty line.
WordUnit word_unit_at(QStringView line, qsizetype index);
