#pragma once

#include <QString>

#include <functional>

// Splits a text at its line feeds into lines that share its one block of memory, instead of
// one allocation for each line: each line is a QString that points into the block and holds
// a reference to it, like any copy of a QString. So a line is as safe to copy and keep as
// any other string; editing a line copies out that line alone, and the block goes when its
// last line does. The line feeds in the block become NULs, so that every line ends with one
// like a QString of its own. A text shared with other strings is first copied, once.

// What splitting a text needs to know of it beforehand: how many line feeds it holds, and
// whether any unit is a surrogate (only then do lines need their code points counted).
struct TextShape
{
    qsizetype line_feeds = 0;
    bool has_surrogates = false;

    friend bool operator==(const TextShape &, const TextShape &) = default;
};
TextShape shape_of(QStringView text);

// Calls add(line, length) for each line in order; length counts code points. shape is the
// text's own (shape_of(text)), which a decoder may have found while writing the text.
void split_into_shared_lines(QString text, TextShape shape,
                             const std::function<void(QString &&, int)> &add);
