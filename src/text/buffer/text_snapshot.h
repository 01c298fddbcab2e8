#pragma once

#include "text/buffer/text_position.h"

#include <QString>

#include <vector>

class TextBuffer;

// The text of some ranges as it stands now, to be given out later (the X11 primary
// selection hands its text over only when another program asks for it). Taking one copies
// no text: the lines are shared with the buffer, and an edit afterwards copies out the line
// it changes, leaving the snapshot as it was.
class TextSnapshot
{
public:
    // ranges: sorted and apart, as a RangeSet keeps them.
    TextSnapshot(const TextBuffer &buffer, const std::vector<TextRange> &ranges);

    // The ranges' texts in order, joined by line feeds, line ends as line feeds.
    QString joined_text() const;

private:
    // A range as UTF-16 indexes into the kept lines.
    struct Piece
    {
        int start_line;  // index into lines_
        int start_index;
        int end_line;
        int end_index;
    };
    qsizetype size_of(const Piece &piece) const;

    std::vector<QString> lines_;
    std::vector<Piece> pieces_;
};
