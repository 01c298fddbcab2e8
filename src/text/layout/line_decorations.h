#pragma once

#include <QBrush>
#include <QList>
#include <QTextCharFormat>
#include <QTextLayout>

#include <optional>

class ColumnMap;
class RangeSet;

// The part of a line that one layout shows, and where input-method text stands in it.
struct LayoutSpan
{
    int line = 1;
    int from = 0;  // UTF-16 range of the line's text shown by the layout
    int to = 0;
    bool ends_line = true;  // the layout shows the end of its line
    int preedit_at = -1;    // index in the layout where preedit text starts; -1: none
    int preedit_length = 0;
    bool takes_no_room = false;  // text that draws nothing: only zero-width characters
};

// How the selected, highlighted and preedit parts of the text look.
struct DecorationStyle
{
    QTextCharFormat selected;
    QTextCharFormat highlighted;
    // The highlighted text inside the selection: the current find match stays visible.
    QTextCharFormat selected_highlighted;
    QTextCharFormat preedit;
};

// What is drawn over one layout's text: the formats of its selected, highlighted and
// preedit parts, and the small box after the line that shows a selected or highlighted
// line end, or selected or highlighted text that takes no room (a line of U+200B).
struct LineDecorations
{
    QList<QTextLayout::FormatRange> formats;
    std::optional<QBrush> line_end_box;
};

// The decorations of a layout: the highlight first, the selection over it, where both lie
// the two blended, the preedit text underlined; the selection's colour wins the box.
LineDecorations line_decorations(const LayoutSpan &span, ColumnMap &columns,
                                 const RangeSet &selection, const RangeSet &highlight,
                                 const DecorationStyle &style);
