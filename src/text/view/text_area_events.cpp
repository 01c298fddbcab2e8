/*
 * Routes TextArea's key, mouse, wheel, focus, input-method, timer and change events into the
 * private editing and caret code. Handlers that change text, caret or selection hold a
 * Private::Change for their whole run. Dragging keeps its state in Private: a press or
 * double-click starts it, mouse moves and the auto-scroll timer extend the selection by
 * characters, words or lines, and the release ends it. The blink timer and the scroll timer share
 * timerEvent and are told apart by their ids. Input-method answers are given within the caret's
 * chunk of its line.
 */
#include "text/buffer/line_ends.h"
#include "text/view/clipboard_text.h"
#include "text/view/text_area.h"

#include "text/view/text_area_private.h"

#include "text/buffer/text_motion.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextLayout>

#include <algorithm>

namespace {

// Auto-scroll interval while a drag is past the viewport's top or bottom edge.
constexpr int auto_scroll_interval_ms = 50;

// The place a deletion key deletes to from the caret when nothing is selected: Backspace
// takes one code point back (so that a combining mark can be corrected alone), Delete one
// character forward, and their word forms a word.
std::optional<MotionFunction> deletion_target(const QKeyEvent &event)
{
    // Backspace counts here with Shift or with no modifier at all; other modifiers fall through to
    // the word forms or to other keys.
    if (event.key() == Qt::Key_Backspace && !(event.modifiers() & ~Qt::ShiftModifier))
        return MotionFunction(previous_code_point);
    if (event.matches(QKeySequence::Delete))
        return MotionFunction(next_character);
    if (event.matches(QKeySequence::DeleteStartOfWord))
        return MotionFunction(previous_word);
    if (event.matches(QKeySequence::DeleteEndOfWord))
        return MotionFunction(next_word);
    return std::nullopt;
}

}  // namespace

bool TextArea::event(QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Tab without Control is taken as text before the base class can use it to move the focus;
        // Ctrl+Tab still moves along the focus chain.
        if (key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ControlModifier)) {
            keyPressEvent(key);
            return true;
        }
    } else if (event->type() == QEvent::ShortcutOverride) {
        // The standard editing keys belong to the text, not to window shortcuts.
        auto *key = static_cast<QKeyEvent *>(event);
        // Accepting a ShortcutOverride makes the key arrive as a key press even when a window
        // shortcut uses it.
        const bool plain_text = !key->text().isEmpty() && key->text().front().isPrint() &&
                                !(key->modifiers() & Qt::ControlModifier);
        if (plain_text || key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Cut) ||
            key->matches(QKeySequence::Paste) || key->matches(QKeySequence::SelectAll) ||
            key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo)) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void TextArea::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // After a resize, the scrollbar range and what the input method is told are brought up to
    // date.
    d->sync_scrollbar();
    d->tell_input_method();
}

void TextArea::keyPressEvent(QKeyEvent *event)
{
    Private::Change change(d);
    // Accepted by default; only the last branch ignores keys that are neither commands nor
    // printable text, so those reach the parent.
    event->accept();

    if (event->matches(QKeySequence::Copy)) {
        copy();
    } else if (event->matches(QKeySequence::Cut)) {
        cut();
    } else if (event->matches(QKeySequence::Paste)) {
        paste();
    } else if (event->matches(QKeySequence::SelectAll)) {
        // The anchor goes to the start of the text and the caret to the end of the last line, so
        // Shift+arrows afterwards move the end of the selection.
        d->anchor = TextPosition{1, 0};
        d->set_selection({{1, 0}, d->buffer.end_of_last_line()});
        d->cursor = caret_stop(d->buffer, d->buffer.end_of_last_line());
        d->forget_remembered_x();
        d->update_primary_selection();
    } else if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) {
        // No undo history is kept.
    } else if (const std::optional<KeyMotion> motion =
                   motion_for_key(*event, paragraph_direction(d->buffer, d->cursor.line))) {
        d->move_by(*motion);
    } else if (event->matches(QKeySequence::InsertParagraphSeparator) ||
               event->matches(QKeySequence::InsertLineSeparator)) {
        d->insert_line_break();
    } else if (const std::optional<MotionFunction> target = deletion_target(*event)) {
        d->delete_by(*target);
    } else if (event->key() == Qt::Key_Tab && !(event->modifiers() & ~Qt::ShiftModifier)) {
        d->replace_selection(QStringLiteral("\t"));
    } else {
        const QString text = event->text();
        const Qt::KeyboardModifiers mods = event->modifiers();
        // Ctrl and Ctrl+Shift chords never type, even when the key carries a character; other
        // combinations, such as Ctrl+Alt, still can.
        const bool control_chord =
            mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier);
        const bool printable =
            !text.isEmpty() && !control_chord && std::all_of(text.begin(), text.end(), [](QChar c) {
                // Surrogates let characters outside the basic plane through as printable; tabs are
                // let through too.
                return c.isPrint() || c.isSurrogate() || c == u'\t';
            });
        if (printable)
            d->replace_selection(text);
        else
            event->ignore();
    }
    // An ignored key leaves the blink undisturbed.
    if (event->isAccepted())
        d->restart_blink();
}

void TextArea::mousePressEvent(QMouseEvent *event)
{
    Private::Change change(d);
    // A pending input-method composition is committed before a left or middle click moves the
    // caret.
    if (event->button() == Qt::LeftButton || event->button() == Qt::MiddleButton)
        d->commit_preedit();
    const TextPosition p = position_at(event->position().toPoint());
    if (event->button() == Qt::MiddleButton) {
        QClipboard *clipboard = QGuiApplication::clipboard();
        // A middle click pastes the platform's selection clipboard at the clicked place where the
        // platform has one; the selection is dropped first, so the text is inserted rather than
        // put in place of it.
        if (clipboard->supportsSelection()) {
            const QString text = text_from_clipboard(QClipboard::Selection);
            if (!text.isEmpty()) {
                d->clear_selection();
                d->cursor = caret_stop(d->buffer, p);
                d->replace_selection(text);
            }
        }
        return;
    }
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    d->forget_remembered_x();
    // A press is a triple click when it comes within the double-click interval of a double click
    // and within the drag distance of its place. Example: pressing 3 px away 200 ms after a double
    // click, with a 400 ms interval and a 10 px drag distance, selects the line.
    const bool triple = d->since_double_click.isValid() &&
                        d->since_double_click.elapsed() <
                            QGuiApplication::styleHints()->mouseDoubleClickInterval() &&
                        (event->position().toPoint() - d->double_click_point).manhattanLength() <=
                            QGuiApplication::styleHints()->startDragDistance();
    // Reset, so a fourth click starts over as a single click.
    d->since_double_click.invalidate();
    d->dragging = true;
    d->drag_point = event->position().toPoint();
    if (triple) {
        d->drag_unit = Private::DragUnit::line;
        d->drag_origin = line_at(d->buffer, p);
        // Moving to the line's start and then extending to its end puts the anchor at its start.
        d->move_to(d->drag_origin.start, false);
        d->move_to(d->drag_origin.end, true);
        return;
    }
    d->drag_unit = Private::DragUnit::character;
    d->drag_origin = {p, p};
    // Shift+click extends from the anchor; a plain click collapses the selection at the caret.
    d->move_to(p, event->modifiers() & Qt::ShiftModifier);
}

void TextArea::mouseMoveEvent(QMouseEvent *event)
{
    if (!d->dragging || !(event->buttons() & Qt::LeftButton))
        return;
    d->drag_point = event->position().toPoint();
    const int y = d->drag_point.y();
    // Beyond the top or bottom edge, the scroll timer takes over the repeated scrolling; back
    // inside, it stops.
    if (y < 0 || y >= viewport()->height()) {
        if (!d->scroll_timer.isActive())
            d->scroll_timer.start(auto_scroll_interval_ms, this);
    } else {
        d->scroll_timer.stop();
    }
    Private::Change change(d);
    // The y is clamped into the viewport, so while the pointer is outside, the position comes from
    // the edge row.
    const QPoint clamped(d->drag_point.x(),
                         std::clamp(y, 0, std::max(0, viewport()->height() - 1)));
    const TextPosition p = position_at(clamped);
    if (d->drag_unit == Private::DragUnit::character) {
        d->move_to(p, true);
        return;
    }
    const TextRange unit = d->drag_unit == Private::DragUnit::word
                               ? word_at(d->buffer, d->character_at(clamped))
                               : line_at(d->buffer, p);
    // Word and line drags always keep the first unit selected: dragging before it anchors at its
    // end, dragging after it anchors at its start and reaches the end of the unit under the
    // pointer. Example: double-click "bar" in "foo bar baz", then drag into "foo": the selection
    // becomes "foo bar".
    if (unit.start < d->drag_origin.start) {
        d->move_to(d->drag_origin.end, false);
        d->move_to(unit.start, true);
    } else {
        d->move_to(d->drag_origin.start, false);
        d->move_to(std::max(unit.end, d->drag_origin.end), true);
    }
}

void TextArea::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        d->dragging = false;
        d->scroll_timer.stop();
        // On release, the final selection goes to the platform's selection clipboard.
        d->update_primary_selection();
    }
}

void TextArea::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    Private::Change change(d);
    // The word holding the clicked character is selected and becomes the unit that a following
    // drag extends by.
    d->drag_origin = word_at(d->buffer, d->character_at(event->position().toPoint()));
    d->drag_unit = Private::DragUnit::word;
    d->dragging = true;
    d->forget_remembered_x();
    d->move_to(d->drag_origin.start, false);
    d->move_to(d->drag_origin.end, true);
    // The time and place are kept so that the next press can be recognised as a triple click.
    d->since_double_click.start();
    d->double_click_point = event->position().toPoint();
}

void TextArea::wheelEvent(QWheelEvent *event)
{
    const QPoint pixels = event->pixelDelta();
    // Devices that report pixel deltas scroll by them directly; otherwise the angle delta, 120 per
    // notch, is multiplied by the lines-per-notch setting. Example: one notch away from the user
    // with 3 lines gives 3 steps, scrolling 3 rows up.
    if (!pixels.isNull()) {
        d->scroll_pixels(-pixels.y());
    } else {
        const int steps = event->angleDelta().y() * QApplication::wheelScrollLines() / 120;
        d->scroll_rows(-steps);
    }
    event->accept();
}

void TextArea::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    d->restart_blink();
}

void TextArea::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    // Blinking stops while the area has no focus, and a repaint follows.
    d->blink_timer.stop();
    viewport()->update();
}

void TextArea::inputMethodEvent(QInputMethodEvent *event)
{
    Private::Change change(d);
    // Committed text, a replacement or a changed preedit counts as input; an event repeating the
    // same preedit leaves the selection alone.
    const bool input = !event->commitString().isEmpty() || event->replacementLength() > 0 ||
                       event->preeditString() != d->preedit;
    if (input) {
        d->delete_selection();
        // Text typed through the input method ends a selection made by the keys, so that
        // Shift+arrows afterwards start from the caret.
        d->anchor.reset();
    }
    if (event->replacementLength() > 0) {
        // replacementStart is relative to the caret, so the replaced span is counted from the
        // caret in the buffer.
        const TextPosition from = d->buffer.advanced(d->cursor, event->replacementStart());
        d->buffer.remove(from, d->buffer.advanced(from, event->replacementLength()));
    }
    if (!event->commitString().isEmpty())
        d->buffer.insert(d->cursor, event->commitString());
    d->refresh_preedit_layout();
    d->preedit = event->preeditString();
    // The composition caret defaults to the end of the preedit text; a Cursor attribute moves it,
    // clamped into that text.
    d->preedit_cursor = int(d->preedit.size());
    for (const QInputMethodEvent::Attribute &a : event->attributes()) {
        if (a.type == QInputMethodEvent::Cursor)
            d->preedit_cursor = std::clamp(a.start, 0, int(d->preedit.size()));
    }
    d->refresh_preedit_layout();
    d->forget_remembered_x();
    d->ensure_visible(d->cursor);
    viewport()->update();
    d->tell_input_method();
    event->accept();
}

QVariant TextArea::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // Positions reported to the input method are counted from the start of the caret's chunk of
    // its line, and the surrounding text is that chunk alone.
    const Private::Location at = d->locate(d->cursor);
    const int from = d->chunk_start(at.line, at.chunk);
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
        // Input methods want widget coordinates; the viewport sits inside the frame.
        return cursor_rect(d->cursor).translated(viewport()->pos());
    case Qt::ImFont:
        return font();
    case Qt::ImHints:
        return int(Qt::ImhMultiLine);
    case Qt::ImCursorPosition:
        return at.index;
    case Qt::ImAnchorPosition: {
        // With no anchor, or an anchor on another line, the anchor is reported at the caret;
        // otherwise it is clamped into the chunk.
        if (!d->anchor || d->anchor->line != at.line)
            return at.index;
        return std::clamp(d->to_utf16(at.line, d->anchor->column) - from, 0,
                          d->chunk_end(at.line, at.chunk) - from);
    }
    case Qt::ImSurroundingText:
        return QStringView(d->text_of(at.line))
            .mid(from, d->chunk_end(at.line, at.chunk) - from)
            .toString();
    case Qt::ImTextBeforeCursor:
        return QStringView(d->text_of(at.line)).mid(from, at.index).toString();
    case Qt::ImTextAfterCursor:
        return QStringView(d->text_of(at.line))
            .mid(from + at.index, d->chunk_end(at.line, at.chunk) - from - at.index)
            .toString();
    case Qt::ImCurrentSelection:
        // With no range or several ranges, there is no single selection to offer.
        return d->selection.size() == 1 ? selected_text() : QString();
    case Qt::ImMaximumTextLength:
        return QVariant();
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

void TextArea::scrollContentsBy(int, int)
{
    // While syncing_scrollbar is set, scrollbar changes leave the top row alone.
    if (d->syncing_scrollbar)
        return;
    const int value = verticalScrollBar()->value();
    // The scrollbar value is compared with top.unit; the new top is the first row at or after that
    // unit.
    if (value != d->top.unit) {
        // The end of the range shows the end of the text, even inside a line or chunk
        // taller than the view.
        d->top = value >= verticalScrollBar()->maximum() ? d->last_top()
                                                         : d->layouts.row_at_or_after({value, 0});
        viewport()->update();
        d->tell_input_method();
    }
}

void TextArea::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    // A palette change only drops cached images; font and style changes drop the layouts
    // themselves and refresh the scroll range and the input method.
    if (event->type() == QEvent::PaletteChange)
        d->layouts.forget_images();
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        d->layouts.forget();
        d->sync_scrollbar();
        viewport()->update();
        d->tell_input_method();
    }
}

void TextArea::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == d->blink_timer.timerId()) {
        d->caret_shown = !d->caret_shown;
        // Only the strip around the caret is repainted, widened by one pixel to the left and two
        // to the right.
        viewport()->update(cursor_rect(d->cursor).adjusted(-1, 0, 2, 0));
    } else if (event->timerId() == d->scroll_timer.timerId()) {
        const int y = d->drag_point.y();
        // Speed grows with the distance past the edge: one row plus one for every 20 pixels.
        // Example: 45 px above the top gives -1 - 2 = -3 rows per tick.
        if (y < 0)
            d->scroll_rows(-1 - (-y) / 20);
        else if (y >= viewport()->height())
            d->scroll_rows(1 + (y - viewport()->height()) / 20);
        Private::Change change(d);
        const QPoint clamped(d->drag_point.x(),
                             std::clamp(y, 0, std::max(0, viewport()->height() - 1)));
        // After scrolling, the selection extends to the edge row under the pointer.
        d->move_to(position_at(clamped), true);
    } else {
        QAbstractScrollArea::timerEvent(event);
    }
}
