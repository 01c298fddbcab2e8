#pragma once

#include "text/buffer/text_buffer.h"
#include "text/buffer/text_position.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QList>

#include <optional>

// The editing area: draws a TextBuffer with word wrap and edits it with the platform's
// standard keys, the mouse, input methods and the clipboard. No undo.
//
// The selection is a set of any number of non-overlapping ranges; the ordinary selection
// made with the mouse or keyboard is the one-range case. The highlight is a second set of
// ranges drawn with a background colour. Both follow edits like named ranges: text
// inserted strictly inside a range widens it, text at its edges does not, and deleted
// text takes its part of every range with it. Ranges that overlap or touch when added
// merge into one.
//
// The vertical scrollbar moves by lines, and through a very long line by chunks of it.
// The area takes the keyboard focus when clicked, never by itself.
class TextArea : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit TextArea(QWidget *parent = nullptr);
    ~TextArea() override;

    TextBuffer &buffer();
    const TextBuffer &buffer() const;

    // The insertion cursor. It never stands after the terminating line feed, nor between a
    // CR and the line feed after it (placed there, it goes before the CR). Placing it from
    // the program leaves the selection as it is; moving it with the keys or the mouse ends
    // the selection.
    TextPosition cursor_position() const;
    void set_cursor_position(TextPosition position);
    // Scrolls the least amount that makes the position visible.
    void ensure_visible(TextPosition position);

    // Selection.
    QList<TextRange> selection_ranges() const;  // in text order, none empty
    bool has_selection() const;
    void remove_selection(TextPosition start, TextPosition end);
    void add_selection(TextPosition start, TextPosition end);
    // Replaces the whole selection by the given ranges, as one change.
    void select_ranges(const QList<TextRange> &ranges);
    void clear_selection();
    // The selected ranges' texts in text order joined by line feeds.
    QString selected_text() const;

    // The highlight range style.
    void set_highlight_color(const QColor &color);
    QColor highlight_color() const;
    void add_highlight(TextPosition start, TextPosition end);
    void remove_highlight(TextPosition start, TextPosition end);
    QList<TextRange> highlight_ranges() const;

    void set_cursor_color(const QColor &color);
    void set_text_color(const QColor &color);
    void set_background_color(const QColor &color);

    // The standard clipboard actions, the same as the standard keys run.
    void copy();
    void cut();
    void paste();

    // Editing by the program: text inserted at a position, a range deleted, the whole
    // text replaced in one operation. The caret follows the text like a mark: a caret at
    // the place of an insertion ends up after the inserted text, so after set_text it
    // stands at the end of the new text; set_text also scrolls back to the top.
    void insert_text(TextPosition position, const QString &text);
    void delete_text(TextPosition start, TextPosition end);
    void set_text(QString text, std::optional<TextShape> known_shape = std::nullopt);

    // Geometry of a position in viewport coordinates (for tests and input methods).
    QRect cursor_rect(TextPosition position) const;
    TextPosition position_at(const QPoint &viewport_point) const;

Q_SIGNALS:
    void cursor_position_changed();
    void selection_changed();
    void text_changed();

protected:
    // QAbstractScrollArea / QWidget overrides as needed by the implementation.
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    struct Private;
    Private *d;
};
