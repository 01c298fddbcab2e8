/*
 * Adapts a TextArea to the toolkit's accessible text and editable-text interfaces by converting
 * between flat UTF-16 offsets and the buffer's line and column positions through offset_of and
 * position_of. The adapter keeps no state of its own: every query reads the area's buffer, caret,
 * selection and highlight afresh. Items such as characters, words, sentences and lines are found
 * one line at a time by item_at, and textAtOffset, textBeforeOffset and textAfterOffset step from
 * one item to its neighbour through it. Edits go to the area's insert_text and delete_text, so
 * selection and highlight ranges follow them by the area's rules.
 */
#include "text/view/text_area_accessible.h"

#include "text/view/text_area.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <climits>

namespace {

// The offset at which a line starts, from the buffer's line starts.
qint64 line_start_offset(const TextBuffer &buffer, int line)
{
    // Column 0 of the line; the buffer turns it into a UTF-16 count from the start of the text.
    return buffer.utf16_offset({line, 0});
}

// The line that holds an offset; a line holds its own line feed.
int line_at_offset(const TextBuffer &buffer, qint64 offset)
{
    // Only the line of the resolved position is kept; its column is dropped.
    return buffer.position_at_utf16_offset(offset).line;
}

// Characters map to graphemes, so a base letter and its combining marks form one item; line,
// paragraph and no-boundary kinds also fall to the default, but item_at returns for them before
// any finder is built.
QTextBoundaryFinder::BoundaryType finder_type(QAccessible::TextBoundaryType type)
{
    switch (type) {
    case QAccessible::WordBoundary:
        return QTextBoundaryFinder::Word;
    case QAccessible::SentenceBoundary:
        return QTextBoundaryFinder::Sentence;
    default:
        return QTextBoundaryFinder::Grapheme;
    }
}

}  // namespace

TextAreaAccessible::TextAreaAccessible(TextArea *area)
    : QAccessibleWidget(area, QAccessible::EditableText)
{}

QAccessibleInterface *TextAreaAccessible::create(const QString &class_name, QObject *object)
{
    // For any other class, or a non-widget object, null is returned, so the toolkit uses some
    // other interface for it.
    if (class_name == QLatin1String("TextArea") && object && object->isWidgetType())
        return new TextAreaAccessible(static_cast<TextArea *>(object));
    return nullptr;
}

int TextAreaAccessible::offset_of(const TextArea *area, TextPosition position)
{
    // The interface counts in int while the buffer counts in 64 bits, so positions past INT_MAX
    // all report INT_MAX.
    return int(std::min<qint64>(area->buffer().utf16_offset(position), INT_MAX));
}

TextPosition TextAreaAccessible::position_of(const TextArea *area, int offset)
{
    return area->buffer().position_at_utf16_offset(offset);
}

TextArea *TextAreaAccessible::area() const
{
    // The constructor passed the area as the widget, so this cast gets back the same object.
    return static_cast<TextArea *>(widget());
}

void *TextAreaAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // Both text views are this same object, reached through its other base classes; any other kind
    // goes to the widget base.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

int TextAreaAccessible::childCount() const
{
    return 0;
}

QAccessibleInterface *TextAreaAccessible::child(int index) const
{
    Q_UNUSED(index);
    return nullptr;
}

int TextAreaAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    Q_UNUSED(child);
    return -1;
}

QAccessible::State TextAreaAccessible::state() const
{
    // Starts from the widget's own state, such as focus and visibility, and adds the flags of a
    // multi-line editable text.
    QAccessible::State s = QAccessibleWidget::state();
    s.editable = true;
    s.multiLine = true;
    s.focusable = true;
    s.selectableText = true;
    return s;
}

QString TextAreaAccessible::text(QAccessible::Text type) const
{
    // The Value text is read through offsets 0 to characterCount, so it stops before the
    // terminating line feed.
    if (type == QAccessible::Value)
        return text(0, characterCount());
    return QAccessibleWidget::text(type);
}

void TextAreaAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
    // Both outputs are already 0, so an index outside the ranges reports an empty range at offset
    // 0; ranges come in text order, so index 0 is the earliest.
    const QList<TextRange> ranges = area()->selection_ranges();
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
    // A new range that overlaps or touches an existing one merges with it, so selectionCount may
    // not grow by one.
    area()->add_selection(position_of(area(), startOffset), position_of(area(), endOffset));
}

void TextAreaAccessible::removeSelection(int selectionIndex)
{
    const QList<TextRange> ranges = area()->selection_ranges();
    // Removing exactly the span of an existing range takes away that range alone, since ranges
    // never overlap.
    if (selectionIndex >= 0 && selectionIndex < ranges.size())
        area()->remove_selection(ranges[selectionIndex].start, ranges[selectionIndex].end);
}

void TextAreaAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    // Remove, then add: an out-of-range index removes nothing and only adds the new range, and the
    // new range takes its place in text order, not necessarily the old index.
    removeSelection(selectionIndex);
    addSelection(startOffset, endOffset);
}

int TextAreaAccessible::cursorPosition() const
{
    return offset_of(area(), area()->cursor_position());
}

void TextAreaAccessible::setCursorPosition(int position)
{
    // Placed from the program, so the selection stays as it is.
    area()->set_cursor_position(position_of(area(), position));
}

QString TextAreaAccessible::text(int startOffset, int endOffset) const
{
    return area()->buffer().text(position_of(area(), startOffset), position_of(area(), endOffset));
}

int TextAreaAccessible::characterCount() const
{
    // Counting stops at end_of_last_line, so the terminating line feed is not one of the
    // characters.
    return offset_of(area(), area()->buffer().end_of_last_line());
}

QRect TextAreaAccessible::characterRect(int offset) const
{
    // A character's box runs from its caret place to the next caret place when that one lies on
    // the same row further right; at a row end or a leftward step the caret rectangle alone is
    // used. Example: carets at x=10 and x=17 on one row give a box spanning x 10 to 16.
    const TextPosition p = position_of(area(), offset);
    const QRect caret = area()->cursor_rect(p);
    const QRect next = area()->cursor_rect({p.line, p.column + 1});
    QRect rect = caret;
    if (next.top() == caret.top() && next.left() > caret.left())
        rect.setRight(next.left() - 1);
    // The interface wants screen coordinates, so the viewport point is mapped to global.
    return QRect(area()->viewport()->mapToGlobal(rect.topLeft()), rect.size());
}

int TextAreaAccessible::offsetAtPoint(const QPoint &point) const
{
    // From screen coordinates into the viewport's, the space position_at works in.
    const QPoint at = area()->viewport()->mapFromGlobal(point);
    TextPosition p = area()->position_at(at);
    // position_at gives the nearest caret place; left of it on the same row, the point lies
    // on the glyph before it.
    if (p.column > 0) {
        const QRect caret = area()->cursor_rect(p);
        const TextPosition before{p.line, p.column - 1};
        if (at.x() < caret.left() && area()->cursor_rect(before).top() == caret.top())
            p = before;
    }
    return offset_of(area(), p);
}

void TextAreaAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    // The end is made visible first and the start last, so when the substring is taller than the
    // view, its start is the part left in sight.
    area()->ensure_visible(position_of(area(), endIndex));
    area()->ensure_visible(position_of(area(), startIndex));
}

QString TextAreaAccessible::attributes(int offset, int *startOffset, int *endOffset) const
{
    const int count = characterCount();
    // An offset outside 0 to count reports -1 bounds and no attributes.
    if (offset < 0 || offset > count) {
        *startOffset = *endOffset = -1;
        return {};
    }
    // The highlight (the current find match) shows its background colour; the text
    // between highlighted ranges has no attribute of its own.
    int gap_start = 0;
    int gap_end = count;
    for (const TextRange &range : area()->highlight_ranges()) {
        const int start = offset_of(area(), range.start);
        const int end = offset_of(area(), range.end);
        // Ranges are half-open: an offset equal to a range's end lies outside it.
        if (start <= offset && offset < end) {
            *startOffset = start;
            *endOffset = end;
            const QColor colour = area()->highlight_color();
            // The colour is given as its red, green and blue components; alpha is not reported.
            return QStringLiteral("background-color:rgb(%1,%2,%3);")
                .arg(colour.red())
                .arg(colour.green())
                .arg(colour.blue());
        }
        if (end <= offset) {
            gap_start = end;
        } else {
            gap_end = start;
            break;
        }
    }
    *startOffset = gap_start;
    *endOffset = gap_end;
    return {};
}

std::pair<int, int> TextAreaAccessible::item_at(int offset,
                                                QAccessible::TextBoundaryType boundaryType) const
{
    const TextBuffer &buffer = area()->buffer();
    // With no boundary, the item is the whole text.
    if (boundaryType == QAccessible::NoBoundary)
        return {0, characterCount()};
    const int line = line_at_offset(buffer, offset);
    const int start = int(line_start_offset(buffer, line));
    const QString &text = buffer.line_text(line);
    const int line_end = start + int(text.size());
    // A line numbered below line_count has a line feed after it, which belongs to its line item.
    // Example: a line "abc" starting at offset 10 that is not the last gives line_end 13 and
    // feed_end 14.
    const int feed_end = line < buffer.line_count() ? line_end + 1 : line_end;
    if (boundaryType == QAccessible::LineBoundary || boundaryType == QAccessible::ParagraphBoundary)
        return {start, feed_end};
    // At the line feed, the item is the feed alone; at the end of the last line it is empty.
    if (offset >= line_end)
        return {line_end, feed_end};

    // Back to the nearest boundary that starts or ends an item, then on to the next one,
    // as the toolkit's own text controls find items.
    QTextBoundaryFinder finder(finder_type(boundaryType), text);
    finder.setPosition(offset - start);
    const auto at_item_edge = [&] {
        return finder.boundaryReasons() &
               (QTextBoundaryFinder::StartOfItem | QTextBoundaryFinder::EndOfItem);
    };
    // Steps back until a boundary that starts or ends an item, skipping boundaries that do
    // neither; the loop also stops once the finder reaches 0 or fails.
    while (!at_item_edge() && finder.toPreviousBoundary() > 0) {
    }
    // The max keeps the start at 0 should the finder report a negative position.
    const int item_start = int(std::max<qsizetype>(0, finder.position()));
    qsizetype next = -1;
    // Then on to the first later boundary that starts or ends an item, or the line's end. Example:
    // "hello world" with a word asked for at offset 2: 2 is no edge, so the walk back reaches 0;
    // forward, 5 ends the item, giving 0..5.
    while ((next = finder.toNextBoundary()) >= 0 && next < text.size() && !at_item_edge()) {
    }
    // A failed step, reported as -1, closes the item at the end of the line.
    const int item_end = next < 0 ? int(text.size()) : int(next);
    return {start + item_start, start + item_end};
}

QString TextAreaAccessible::item_text(std::pair<int, int> item, int *startOffset,
                                      int *endOffset) const
{
    *startOffset = item.first;
    *endOffset = item.second;
    // Writes the bounds and returns the text between them; an empty pair gives empty text.
    return text(item.first, item.second);
}

QString TextAreaAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                         int *startOffset, int *endOffset) const
{
    const int count = characterCount();
    // -2 stands for the caret and -1 for the end of the text.
    if (offset == -2)
        offset = cursorPosition();
    else if (offset == -1)
        offset = count;
    if (offset < 0 || offset > count) {
        *startOffset = *endOffset = -1;
        return {};
    }
    // At the end of the text there is no character, but there is the last line.
    if (offset == count && boundaryType != QAccessible::LineBoundary &&
        boundaryType != QAccessible::ParagraphBoundary && boundaryType != QAccessible::NoBoundary)
        return item_text({count, count}, startOffset, endOffset);
    return item_text(item_at(offset, boundaryType), startOffset, endOffset);
}

QString TextAreaAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                             int *startOffset, int *endOffset) const
{
    int start = -1;
    int end = -1;
    // The item at the offset comes first; the item before it is the one holding the unit just
    // before its start. Example: with words, asking before "cd" in "ab cd" finds the item at
    // offset 2, the space 2..3.
    textAtOffset(offset, boundaryType, &start, &end);
    if (start < 0) {
        *startOffset = *endOffset = -1;
        return {};
    }
    // At the start of the text, or with no boundary, where the item is the whole text, nothing
    // comes before: an empty item at 0.
    if (start == 0 || boundaryType == QAccessible::NoBoundary)
        return item_text({0, 0}, startOffset, endOffset);
    return item_text(item_at(start - 1, boundaryType), startOffset, endOffset);
}

QString TextAreaAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                            int *startOffset, int *endOffset) const
{
    const int count = characterCount();
    int start = -1;
    int end = -1;
    textAtOffset(offset, boundaryType, &start, &end);
    if (start < 0) {
        *startOffset = *endOffset = -1;
        return {};
    }
    // When the item reaches the end of the text, nothing follows: an empty item at count;
    // otherwise the next item is the one that starts at this item's end.
    if (end >= count || boundaryType == QAccessible::NoBoundary)
        return item_text({count, count}, startOffset, endOffset);
    return item_text(item_at(end, boundaryType), startOffset, endOffset);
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
    // The start is worked out once, before the deletion; deleting from it leaves it where it was,
    // so the insertion goes there.
    const TextPosition start = position_of(area(), startOffset);
    area()->delete_text(start, position_of(area(), endOffset));
    area()->insert_text(start, text);
}
