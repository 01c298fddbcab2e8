#pragma once

#include "text/buffer/text_position.h"

#include <QAccessibleWidget>

#include <utility>

class TextArea;

// What screen readers see of a TextArea: its text, caret and selection, and editing.
// Offsets count UTF-16 units from the start of the text, as the toolkit's own text
// controls do; the terminating line feed is not part of the text they see.
class TextAreaAccessible : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface
{
public:
    explicit TextAreaAccessible(TextArea *area);

    // The factory installed with QAccessible::installFactory.
    static QAccessibleInterface *create(const QString &class_name, QObject *object);
    static int offset_of(const TextArea *area, TextPosition position);
    static TextPosition position_of(const TextArea *area, int offset);

    void *interface_cast(QAccessible::InterfaceType type) override;
    // The viewport and the scrollbar holders are inner parts of the area, not objects of
    // their own (the toolkit's text controls hide them too): shown, the viewport reports
    // the area's focus as its own, since the area is its focus proxy.
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text type) const override;

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int *startOffset, int *endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int *startOffset, int *endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                         int *endOffset) const override;

    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString &text) override;
    void replaceText(int startOffset, int endOffset, const QString &text) override;

private:
    TextArea *area() const;
    // The item of the given kind that holds the offset, worked out on its line alone: a
    // character, word or sentence never runs past a line feed, and a line or paragraph is
    // one line of the text with its line feed.
    std::pair<int, int> item_at(int offset, QAccessible::TextBoundaryType boundaryType) const;
    QString item_text(std::pair<int, int> item, int *startOffset, int *endOffset) const;
};
