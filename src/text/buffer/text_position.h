#pragma once

#include <QMetaType>
#include <QtGlobal>

#include <compare>

// A place in the text: line counted from 1, column counted from 0 in code points.
struct TextPosition
{
    int line = 1;
    int column = 0;

    friend constexpr auto operator<=>(const TextPosition &, const TextPosition &) = default;
};

// From a start up to, not including, an end.
struct TextRange
{
    TextPosition start;
    TextPosition end;

    constexpr bool is_empty() const { return !(start < end); }
    friend constexpr bool operator==(const TextRange &, const TextRange &) = default;
};

// One change of the text: the range [start, removed_end) of the old text was replaced by
// text that now runs [start, inserted_end). Marks and ranges follow the text through it.
struct TextEdit
{
    TextPosition start;
    TextPosition removed_end;
    TextPosition inserted_end;
};

Q_DECLARE_TYPEINFO(TextPosition, Q_PRIMITIVE_TYPE);
Q_DECLARE_TYPEINFO(TextRange, Q_PRIMITIVE_TYPE);
Q_DECLARE_METATYPE(TextPosition)
Q_DECLARE_METATYPE(TextRange)
Q_DECLARE_METATYPE(TextEdit)

// Which side of text inserted exactly at a mark the mark ends up on.
enum class Gravity { left, right };

// Where a mark stands after an edit. An edit acts as a deletion followed by an insertion at
// its start: a mark inside the deleted text goes to the start, and a mark at the place of
// the insertion stays before the new text (left) or goes after it (right).
constexpr TextPosition moved_by_edit(TextPosition p, const TextEdit &edit, Gravity gravity)
{
    if (p < edit.start)
        return p;
    if (p <= edit.removed_end)
        return gravity == Gravity::right ? edit.inserted_end : edit.start;
    if (p.line == edit.removed_end.line)
        return {edit.inserted_end.line,
                edit.inserted_end.column + p.column - edit.removed_end.column};
    return {p.line + edit.inserted_end.line - edit.removed_end.line, p.column};
}

// A range after an edit: it grows with text inserted strictly inside it, not at its edges,
// and loses what was deleted. Returns an empty range when nothing of it is left.
constexpr TextRange moved_by_edit(const TextRange &range, const TextEdit &edit)
{
    const TextPosition start = moved_by_edit(range.start, edit, Gravity::right);
    const TextPosition end = moved_by_edit(range.end, edit, Gravity::left);
    return start < end ? TextRange{start, end} : TextRange{start, start};
}
