/*
 * Exposes TextArea to assistive technology as an editable, multi-line text object. create builds
 * the wrapper for a TextArea widget. Every text, selection, caret and geometry call converts
 * between the flat UTF-16 offsets the accessibility API uses and the line/column TextPosition the
 * widget uses, going through offset_of and position_of. Reads go to the area's buffer, while caret
 * moves, selection changes and edits are forwarded to the area's own methods.
 */
#include "text/text_area_accessible.h"

#include "text/text_area.h"

#include <algorithm>
#include <climits>

TextAreaAccessible::TextAreaAccessible(TextArea *area)
    : QAccessibleWidget(area, QAccessible::EditableText)
{}

QAccessibleInterface *TextAreaAccessible::create(const QString &class_name, QObject *object)
{
    // The name match is followed by a static_cast; the isWidgetType check makes sure
    // QAccessibleWidget is handed a widget. For any other class nullptr is returned.
    if (class_name == QLatin1String("TextArea") && object && object->isWidgetType())
        return new TextAreaAccessible(static_cast<TextArea *>(object));
    return nullptr;
}

int TextAreaAccessible::offset_of(const TextArea *area, TextPosition position)
{
    // Buffer offsets are 64-bit but the accessibility API takes int, so an offset past INT_MAX is
    // capped at INT_MAX rather than wrapping to a negative value.
    return int(std::min<qint64>(area->buffer().utf16_offset(position), INT_MAX));
}

TextPosition TextAreaAccessible::position_of(const TextArea *area, int offset)
{
    return area->buffer().position_at_utf16_offset(offset);
}

TextArea *TextAreaAccessible::area() const
{
    return static_cast<TextArea *>(widget());
}

void *TextAreaAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // Answering these two interface types is what routes screen-reader text and edit calls to the
    // methods below; every other type falls back to the widget defaults.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State TextAreaAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.editable = true;
    s.multiLine = true;
    s.focusable = true;
    s.selectableText = true;
    return s;
}

QString TextAreaAccessible::text(QAccessible::Text type) const
{
    // The Value text is the whole text, read through the offset-based text method from 0 to
    // characterCount.
    if (type == QAccessible::Value)
        return text(0, characterCount());
    return QAccessibleWidget::text(type);
}

void TextAreaAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
    const QList<TextRange> ranges = area()->selection_ranges();
    // An out-of-range index leaves both offsets at the 0 set just above.
    if (selectionIndex < 0 || selectionIndex >= ranges.size())
        return;
    *startOffset = offset_of(area(), ranges[selectionIndex].start);
    *endOffset = offset_of(area(), ranges[selectionIndex].end);
}

int TextAreaAccessible::selectionCount() const
{
    return int(area()->selection_ranges().size());
}

void TextAreaAccessible::addSelection(int startOffset, int endOffset)
{
    // Each offset is converted separately, and the pair is passed to add_selection in the order
    // given.
    area()->add_selection(position_of(area(), startOffset), position_of(area(), endOffset));
}

void TextAreaAccessible::removeSelection(int selectionIndex)
{
    const QList<TextRange> ranges = area()->selection_ranges();
    if (selectionIndex >= 0 && selectionIndex < ranges.size())
        area()->remove_selection(ranges[selectionIndex].start, ranges[selectionIndex].end);
}

void TextAreaAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    // If selectionIndex is out of range, removeSelection does nothing and the new range is still
    // added.
    removeSelection(selectionIndex);
    addSelection(startOffset, endOffset);
}

int TextAreaAccessible::cursorPosition() const
{
    return offset_of(area(), area()->cursor_position());
}

void TextAreaAccessible::setCursorPosition(int position)
{
    area()->set_cursor_position(position_of(area(), position));
}

QString TextAreaAccessible::text(int startOffset, int endOffset) const
{
    return area()->buffer().text(position_of(area(), startOffset), position_of(area(), endOffset));
}

int TextAreaAccessible::characterCount() const
{
    // The count is the UTF-16 offset of the end of the last line.
    return offset_of(area(), area()->buffer().end_of_last_line());
}

QRect TextAreaAccessible::characterRect(int offset) const
{
    const TextPosition p = position_of(area(), offset);
    const QRect caret = area()->cursor_rect(p);
    // A character's width is the distance to the caret one column further. For example, carets at
    // x 40 and 48 on the same top give a box from 40 to 47. If the next caret is on another row or
    // not to the right, the box keeps the caret rect's width.
    const QRect next = area()->cursor_rect({p.line, p.column + 1});
    QRect rect = caret;
    if (next.top() == caret.top() && next.left() > caret.left())
        rect.setRight(next.left() - 1);
    // The rect is in viewport coordinates and is mapped to screen coordinates for the
    // accessibility API.
    return QRect(area()->viewport()->mapToGlobal(rect.topLeft()), rect.size());
}

int TextAreaAccessible::offsetAtPoint(const QPoint &point) const
{
    return offset_of(area(), area()->position_at(area()->viewport()->mapFromGlobal(point)));
}

void TextAreaAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    // The end is made visible first and the start last, so the final scroll is the one that
    // targets the start.
    area()->ensure_visible(position_of(area(), endIndex));
    area()->ensure_visible(position_of(area(), startIndex));
}

QString TextAreaAccessible::attributes(int offset, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = offset;
    // No text attributes are reported: the range collapses to the offset and the string is empty.
    return {};
}

void TextAreaAccessible::deleteText(int startOffset, int endOffset)
{
    area()->delete_text(position_of(area(), startOffset), position_of(area(), endOffset));
}

void TextAreaAccessible::insertText(int offset, const QString &text)
{
    area()->insert_text(position_of(area(), offset), text);
}

void TextAreaAccessible::replaceText(int startOffset, int endOffset, const QString &text)
{
    // The start is converted before deleting, and the new text is inserted at that position, where
    // the deleted text began.
    const TextPosition start = position_of(area(), startOffset);
    area()->delete_text(start, position_of(area(), endOffset));
    area()->insert_text(start, text);
}
