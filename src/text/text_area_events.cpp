/*
 * Turns Qt widget events into TextArea behaviour. Key and input-method events edit the buffer or
 * move the caret; mouse events build character, word and line selections with drag auto-scroll;
 * paintEvent draws the visible units. Most handlers open a Private::Change guard before changing
 * the caret, selection or buffer, and use Private helpers such as move_to, replace_selection and
 * delete_selection. The scroll position lives in d->top, a unit and a row within it, which
 * scrolling, painting and input-method queries share. timerEvent serves two timers: one blinks the
 * caret, the other keeps scrolling while a drag is held outside the view.
 */
#include "text/text_area.h"

#include "text/text_area_private.h"

bool TextArea::event(QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Tab and Shift+Tab reach keyPressEvent here and so insert text instead of moving focus;
        // Ctrl+Tab is left to the default handling.
        if (key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ControlModifier)) {
            keyPressEvent(key);
            return true;
        }
    } else if (event->type() == QEvent::ShortcutOverride) {
        // The standard editing keys belong to the text, not to window shortcuts.
        auto *key = static_cast<QKeyEvent *>(event);
        // Printable text without Ctrl counts as typing, so a window shortcut on a bare letter
        // cannot take it from the text.
        const bool plain_text = !key->text().isEmpty() && key->text().front().isPrint() &&
                                !(key->modifiers() & Qt::ControlModifier);
        if (plain_text || key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Cut) ||
            key->matches(QKeySequence::Paste) || key->matches(QKeySequence::SelectAll) ||
            key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo)) {
            // Accepting ShortcutOverride makes Qt deliver these keys as a KeyPress to this widget
            // rather than firing a matching shortcut.
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void TextArea::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const QPalette &pal = palette();
    const QColor background =
        d->background_color.isValid() ? d->background_color : pal.color(QPalette::Base);
    // Only the region being repainted is filled.
    painter.fillRect(event->rect(), background);
    const QColor foreground = d->text_color.isValid() ? d->text_color : pal.color(QPalette::Text);
    painter.setPen(foreground);

    // Selection colours follow focus, so an unfocused area shows the inactive highlight.
    const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
    QTextCharFormat selected;
    selected.setBackground(pal.color(group, QPalette::Highlight));
    selected.setForeground(pal.color(group, QPalette::HighlightedText));
    QTextCharFormat highlighted;
    highlighted.setBackground(d->highlight_color);
    QTextCharFormat preedit_format;
    preedit_format.setFontUnderline(true);

    const Location caret = d->locate(d->cursor);
    const int height = viewport()->height();
    int unit = d->top.unit;
    QTextLayout *first = d->unit_layout(unit);
    // Painting starts at the top unit, shifted up by the y of its top row. For example, a top row
    // at y 60 starts the unit at -60.
    int y = first->lineCount() > d->top.row ? -qRound(first->lineAt(d->top.row).y()) : 0;
    for (; unit < d->unit_count() && y < height; ++unit) {
        const auto [line, chunk] = d->line_of_unit(unit);
        QTextLayout *l = d->layout(line, chunk);
        const int from = d->chunk_start(line, chunk);
        const int to = d->chunk_end(line, chunk);
        const bool has_preedit = d->preedit_layout == std::pair{line, chunk};
        // The preedit is drawn inside the caret's layout, so layout indexes at or after the caret
        // move right by the preedit's length.
        const int preedit_at = has_preedit ? caret.index : 0;
        // Maps a text position to an index in this chunk's layout. Earlier lines map to 0 and
        // later lines to the chunk length; on this line the UTF-16 index is clamped into the chunk
        // and then shifted past any preedit.
        auto to_layout = [&](TextPosition p) {
            if (p.line != line)
                return p.line < line ? 0 : to - from;
            const int index = std::clamp(d->to_utf16(line, p.column), from, to) - from;
            return has_preedit && index >= preedit_at ? index + int(d->preedit.size()) : index;
        };
        // The span reaches one column past the chunk's end, so a range that starts at the line end
        // still overlaps it.
        const TextRange shown{{line, d->to_column(line, from)}, {line, d->to_column(line, to) + 1}};
        QList<QTextLayout::FormatRange> formats;
        auto add_ranges = [&](const RangeSet &set, const QTextCharFormat &format) {
            const auto [i, j] = set.overlapping(shown);
            for (int k = i; k < j; ++k) {
                const TextRange &r = set.ranges()[size_t(k)];
                const int s = to_layout(r.start);
                const int e = to_layout(r.end);
                // Ranges that clamp to nothing within this chunk add no format.
                if (s < e)
                    formats.append({s, e - s, format});
            }
        };
        add_ranges(d->highlight, highlighted);
        add_ranges(d->selection, selected);
        if (has_preedit)
            formats.append({preedit_at, int(d->preedit.size()), preedit_format});
        // A unit's height is the y of its last row plus that row's height. A layout with no rows
        // uses row 0's height.
        const int unit_height = l->lineCount() > 0 ? qRound(l->lineAt(l->lineCount() - 1).y()) +
                                                         d->row_height({unit, l->lineCount() - 1})
                                                   : d->row_height({unit, 0});
        // Only units no taller than the view are kept as images, so that the images in
        // memory never exceed a few screens, whatever the font size or the line length.
        if (formats.isEmpty() && unit_height <= viewport()->height())
            painter.drawPixmap(
                0, y, d->unit_image({line, chunk}, l, unit_height, background, foreground));
        else
            l->draw(&painter, QPointF(side_margin, y), formats);

        // A selected or highlighted line end shows as a small box after the line.
        if (chunk + 1 == d->chunk_count(line) && l->lineCount() > 0) {
            const TextPosition line_end{line, d->to_column(line, to)};
            // Where both sets contain the line end, the selection colour is used.
            const RangeSet *set = d->selection.contains(line_end)   ? &d->selection
                                  : d->highlight.contains(line_end) ? &d->highlight
                                                                    : nullptr;
            if (set) {
                const QTextLine last = l->lineAt(l->lineCount() - 1);
                // The line-end box is one space wide.
                const int w = QFontMetrics(font()).horizontalAdvance(QLatin1Char(' '));
                painter.fillRect(
                    QRectF(side_margin + last.naturalTextWidth(), y + last.y(), w, last.height()),
                    set == &d->selection ? selected.background() : highlighted.background());
            }
        }

        if (d->caret_shown && hasFocus() && line == caret.line && chunk == caret.chunk) {
            // During composition the caret sits inside the preedit, at preedit_cursor.
            const int index = caret.index + (has_preedit ? d->preedit_cursor : 0);
            const QTextLine row = l->lineForTextPosition(index);
            if (row.isValid()) {
                const QColor color =
                    d->cursor_color.isValid() ? d->cursor_color : pal.color(QPalette::Text);
                // The caret is 2 px wide when the device pixel ratio exceeds 1, otherwise 1 px.
                painter.fillRect(QRectF(side_margin + row.cursorToX(index), y + row.y(),
                                        qMax(1.0, devicePixelRatioF() > 1 ? 2.0 : 1.0),
                                        row.height()),
                                 color);
            }
        }
        y += unit_height;
    }
    // trim_images is given the range from the top unit to the last unit painted.
    d->trim_images(d->top.unit, unit - 1);
    d->trim_layouts();
}

void TextArea::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A resize changes how many rows fit, so the scroll range and the input method's caret rect
    // are refreshed.
    d->sync_scrollbar();
    d->tell_input_method();
}

void TextArea::keyPressEvent(QKeyEvent *event)
{
    Private::Change change(d);
    // The event is accepted up front. Only the final branch ignores it, which skips the blink
    // restart and lets the key reach the parent.
    event->accept();
    const bool multi = d->selection.size() > 1;
    // These read front() and back() and are only called where has_selection() is true.
    const auto first_selected = [&] { return d->selection.ranges().front().start; };
    const auto last_selected = [&] { return d->selection.ranges().back().end; };

    if (event->matches(QKeySequence::Copy)) {
        copy();
    } else if (event->matches(QKeySequence::Cut)) {
        cut();
    } else if (event->matches(QKeySequence::Paste)) {
        paste();
    } else if (event->matches(QKeySequence::SelectAll)) {
        // The anchor is set at the text start, so a following Shift-move extends from there.
        d->anchor = TextPosition{1, 0};
        d->set_selection({{1, 0}, d->buffer.end_of_last_line()});
        d->cursor = d->buffer.end_of_last_line();
        d->update_primary_selection();
    } else if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) {
        // No undo history is kept.
    } else if (event->matches(QKeySequence::MoveToNextChar)) {
        // Horizontal moves reset desired_x, so the next vertical step measures the caret's x
        // afresh.
        d->desired_x = -1;
        // With exactly one range, Right collapses to its end instead of stepping. With several
        // ranges, it steps from the caret.
        d->move_to(has_selection() && !multi ? last_selected() : d->next_character(d->cursor),
                   false);
    } else if (event->matches(QKeySequence::MoveToPreviousChar)) {
        d->desired_x = -1;
        d->move_to(has_selection() && !multi ? first_selected() : d->previous_character(d->cursor),
                   false);
    } else if (event->matches(QKeySequence::SelectNextChar)) {
        d->desired_x = -1;
        d->move_to(d->next_character(d->cursor), true);
    } else if (event->matches(QKeySequence::SelectPreviousChar)) {
        d->desired_x = -1;
        d->move_to(d->previous_character(d->cursor), true);
    } else if (event->matches(QKeySequence::MoveToNextWord) ||
               event->matches(QKeySequence::SelectNextWord)) {
        d->desired_x = -1;
        d->move_to(d->next_word(d->cursor), event->matches(QKeySequence::SelectNextWord));
    } else if (event->matches(QKeySequence::MoveToPreviousWord) ||
               event->matches(QKeySequence::SelectPreviousWord)) {
        d->desired_x = -1;
        d->move_to(d->previous_word(d->cursor), event->matches(QKeySequence::SelectPreviousWord));
    } else if (event->matches(QKeySequence::MoveToNextLine) ||
               event->matches(QKeySequence::SelectNextLine)) {
        // Vertical steps leave desired_x alone, so consecutive Up/Down keep the original x.
        d->move_to(d->vertical_step(1), event->matches(QKeySequence::SelectNextLine));
    } else if (event->matches(QKeySequence::MoveToPreviousLine) ||
               event->matches(QKeySequence::SelectPreviousLine)) {
        d->move_to(d->vertical_step(-1), event->matches(QKeySequence::SelectPreviousLine));
    } else if (event->matches(QKeySequence::MoveToNextPage) ||
               event->matches(QKeySequence::SelectNextPage)) {
        d->page_step(1, event->matches(QKeySequence::SelectNextPage));
    } else if (event->matches(QKeySequence::MoveToPreviousPage) ||
               event->matches(QKeySequence::SelectPreviousPage)) {
        d->page_step(-1, event->matches(QKeySequence::SelectPreviousPage));
    } else if (event->matches(QKeySequence::MoveToStartOfLine) ||
               event->matches(QKeySequence::SelectStartOfLine)) {
        d->desired_x = -1;
        d->move_to(d->row_edge(false), event->matches(QKeySequence::SelectStartOfLine));
    } else if (event->matches(QKeySequence::MoveToEndOfLine) ||
               event->matches(QKeySequence::SelectEndOfLine)) {
        d->desired_x = -1;
        d->move_to(d->row_edge(true), event->matches(QKeySequence::SelectEndOfLine));
    } else if (event->matches(QKeySequence::MoveToStartOfBlock) ||
               event->matches(QKeySequence::SelectStartOfBlock)) {
        d->desired_x = -1;
        d->move_to({d->cursor.line, 0}, event->matches(QKeySequence::SelectStartOfBlock));
    } else if (event->matches(QKeySequence::MoveToEndOfBlock) ||
               event->matches(QKeySequence::SelectEndOfBlock)) {
        d->desired_x = -1;
        // Block moves go to column 0 or line_columns of the caret's line, not to the visual row's
        // edges.
        d->move_to({d->cursor.line, d->line_columns(d->cursor.line)},
                   event->matches(QKeySequence::SelectEndOfBlock));
    } else if (event->matches(QKeySequence::MoveToStartOfDocument) ||
               event->matches(QKeySequence::SelectStartOfDocument)) {
        d->desired_x = -1;
        d->move_to({1, 0}, event->matches(QKeySequence::SelectStartOfDocument));
    } else if (event->matches(QKeySequence::MoveToEndOfDocument) ||
               event->matches(QKeySequence::SelectEndOfDocument)) {
        d->desired_x = -1;
        d->move_to(d->buffer.end_of_text(), event->matches(QKeySequence::SelectEndOfDocument));
    } else if (event->matches(QKeySequence::InsertParagraphSeparator) ||
               event->matches(QKeySequence::InsertLineSeparator)) {
        // Both Enter and Shift+Enter insert a plain newline.
        d->replace_selection(QStringLiteral("\n"));
    } else if (event->key() == Qt::Key_Backspace && !(event->modifiers() & ~Qt::ShiftModifier)) {
        // delete_selection returns false when nothing was selected; in that case one character
        // before the caret is removed.
        if (!d->delete_selection())
            d->buffer.remove(d->previous_character(d->cursor), d->cursor);
        d->desired_x = -1;
        d->ensure_visible(d->cursor);
    } else if (event->matches(QKeySequence::Delete)) {
        if (!d->delete_selection())
            d->buffer.remove(d->cursor, d->next_character(d->cursor));
        d->desired_x = -1;
        d->ensure_visible(d->cursor);
    } else if (event->matches(QKeySequence::DeleteStartOfWord)) {
        if (!d->delete_selection())
            d->buffer.remove(d->previous_word(d->cursor), d->cursor);
        d->ensure_visible(d->cursor);
    } else if (event->matches(QKeySequence::DeleteEndOfWord)) {
        if (!d->delete_selection())
            d->buffer.remove(d->cursor, d->next_word(d->cursor));
        d->ensure_visible(d->cursor);
    } else if (event->key() == Qt::Key_Tab && !(event->modifiers() & ~Qt::ShiftModifier)) {
        d->replace_selection(QStringLiteral("\t"));
    } else {
        const QString text = event->text();
        const Qt::KeyboardModifiers mods = event->modifiers();
        // Ctrl and Ctrl+Shift chords that nothing above matched are not typed, even when the
        // platform supplies text for them.
        const bool control_chord =
            mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier);
        const bool printable =
            !text.isEmpty() && !control_chord && std::all_of(text.begin(), text.end(), [](QChar c) {
                // Surrogate halves are let through, so a character outside the BMP, which arrives
                // as a pair, is inserted.
                return c.isPrint() || c.isSurrogate() || c == u'\t';
            });
        if (printable)
            d->replace_selection(text);
        else
            event->ignore();
    }
    if (event->isAccepted())
        d->restart_blink();
}

void TextArea::mousePressEvent(QMouseEvent *event)
{
    Private::Change change(d);
    // Any composition in progress is committed first, so it lands where it was being typed before
    // the click moves the caret.
    if (event->button() == Qt::LeftButton || event->button() == Qt::MiddleButton)
        d->commit_preedit();
    const TextPosition p = position_at(event->position().toPoint());
    if (event->button() == Qt::MiddleButton) {
        QClipboard *clipboard = QGuiApplication::clipboard();
        // Middle click pastes the platform's selection clipboard at the click point, where such a
        // clipboard exists. Otherwise, and for an empty clipboard, it does nothing.
        if (clipboard->supportsSelection()) {
            const QString text = clipboard->text(QClipboard::Selection);
            if (!text.isEmpty()) {
                d->clear_selection();
                d->cursor = p;
                d->replace_selection(text);
            }
        }
        return;
    }
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    d->desired_x = -1;
    // A press counts as a triple click when it comes within the double-click interval after the
    // last double click and within the drag distance of where that double click happened.
    const bool triple = d->since_double_click.isValid() &&
                        d->since_double_click.elapsed() <
                            QGuiApplication::styleHints()->mouseDoubleClickInterval() &&
                        (event->position().toPoint() - d->double_click_point).manhattanLength() <=
                            QGuiApplication::styleHints()->startDragDistance();
    // Invalidating here means a fourth press starts over as a single click.
    d->since_double_click.invalidate();
    d->dragging = true;
    d->drag_point = event->position().toPoint();
    if (triple) {
        d->drag_unit = Private::DragUnit::line;
        // The line is selected with its newline, or up to the end of the last line, which has no
        // newline.
        const TextPosition end = p.line < d->buffer.line_count()
                                     ? TextPosition{p.line + 1, 0}
                                     : TextPosition{p.line, d->line_columns(p.line)};
        d->drag_origin = {{p.line, 0}, end};
        // Moving to the start and then extending to the end leaves the caret at the line's end.
        d->move_to(d->drag_origin.start, false);
        d->move_to(end, true);
        return;
    }
    d->drag_unit = Private::DragUnit::character;
    d->drag_origin = {p, p};
    // Shift+click extends the selection from the existing anchor.
    d->move_to(p, event->modifiers() & Qt::ShiftModifier);
}

void TextArea::mouseMoveEvent(QMouseEvent *event)
{
    if (!d->dragging || !(event->buttons() & Qt::LeftButton))
        return;
    d->drag_point = event->position().toPoint();
    const int y = d->drag_point.y();
    // While the pointer is above or below the view, the scroll timer keeps scrolling; back inside,
    // the timer stops.
    if (y < 0 || y >= viewport()->height()) {
        if (!d->scroll_timer.isActive())
            d->scroll_timer.start(auto_scroll_interval_ms, this);
    } else {
        d->scroll_timer.stop();
    }
    Private::Change change(d);
    // y is clamped into the view so position_at hits the first or last visible row.
    const QPoint clamped(d->drag_point.x(),
                         std::clamp(y, 0, std::max(0, viewport()->height() - 1)));
    TextPosition p = position_at(clamped);
    if (d->drag_unit == Private::DragUnit::character) {
        d->move_to(p, true);
        return;
    }
    TextRange unit{p, p};
    if (d->drag_unit == Private::DragUnit::word) {
        const int index = d->to_utf16(p.line, p.column);
        const auto [s, e] = d->word_at(p.line, index);
        unit = {{p.line, d->to_column(p.line, s)}, {p.line, d->to_column(p.line, e)}};
    } else {
        unit = {{p.line, 0},
                p.line < d->buffer.line_count() ? TextPosition{p.line + 1, 0}
                                                : TextPosition{p.line, d->line_columns(p.line)}};
    }
    // Word and line drags always keep the origin unit selected. Dragging before it anchors at the
    // unit's end and extends to the new unit's start. Otherwise it anchors at the unit's start and
    // extends to whichever end lies further.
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
        // The selection clipboard is updated once, when the drag ends.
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
    const TextPosition p = position_at(event->position().toPoint());
    const int index = d->to_utf16(p.line, p.column);
    const auto [s, e] = d->word_at(p.line, index);
    // The word bounds are UTF-16 indexes and are converted back to columns.
    d->drag_origin = {{p.line, d->to_column(p.line, s)}, {p.line, d->to_column(p.line, e)}};
    d->drag_unit = Private::DragUnit::word;
    d->dragging = true;
    d->desired_x = -1;
    d->move_to(d->drag_origin.start, false);
    d->move_to(d->drag_origin.end, true);
    // The time and point are recorded so that a press soon after, nearby, becomes a triple click.
    d->since_double_click.start();
    d->double_click_point = event->position().toPoint();
}

void TextArea::wheelEvent(QWheelEvent *event)
{
    const QPoint pixels = event->pixelDelta();
    // Touchpads report pixel deltas, which are scrolled exactly. Wheels report 120 units per
    // notch, scaled by wheelScrollLines: one notch with 3 lines scrolls 3 rows. Integer division
    // drops a delta below 40 in that case.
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
    // Focus shows the caret at once and starts the blink.
    d->restart_blink();
}

void TextArea::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    // The repaint removes the caret, since paintEvent draws it only while focused.
    d->blink_timer.stop();
    viewport()->update();
}

void TextArea::inputMethodEvent(QInputMethodEvent *event)
{
    Private::Change change(d);
    // An event that only moves the preedit cursor does not count as input, so it keeps the
    // selection.
    const bool input = !event->commitString().isEmpty() || event->replacementLength() > 0 ||
                       event->preeditString() != d->preedit;
    if (input)
        d->delete_selection();
    if (event->replacementLength() > 0) {
        // replacementStart is relative to the caret and may be negative.
        const TextPosition from = d->buffer.advanced(d->cursor, event->replacementStart());
        d->buffer.remove(from, d->buffer.advanced(from, event->replacementLength()));
    }
    if (!event->commitString().isEmpty())
        d->buffer.insert(d->cursor, event->commitString());
    // refresh_preedit_layout runs both before and after the preedit is replaced, so it sees both
    // the old and the new preedit.
    d->refresh_preedit_layout();
    d->preedit = event->preeditString();
    // The composition caret defaults to the preedit's end; a Cursor attribute moves it, clamped
    // into the preedit.
    d->preedit_cursor = int(d->preedit.size());
    for (const QInputMethodEvent::Attribute &a : event->attributes()) {
        if (a.type == QInputMethodEvent::Cursor)
            d->preedit_cursor = std::clamp(a.start, 0, int(d->preedit.size()));
    }
    d->refresh_preedit_layout();
    d->desired_x = -1;
    d->ensure_visible(d->cursor);
    viewport()->update();
    d->tell_input_method();
    event->accept();
}

QVariant TextArea::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // Positions are given relative to the chunk holding the caret, not the whole line.
    const Location at = d->locate(d->cursor);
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
        // An anchor on another line cannot be expressed in this chunk, so the cursor index is
        // reported instead; on the same line it is clamped into the chunk.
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
        // With several ranges there is no single selection to report.
        return d->selection.size() == 1 ? selected_text() : QString();
    case Qt::ImMaximumTextLength:
        return QVariant();
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

void TextArea::scrollContentsBy(int, int)
{
    // Skipped while sync_scrollbar sets the value itself, so the row inside the top unit is not
    // reset.
    if (d->syncing_scrollbar)
        return;
    const int value = verticalScrollBar()->value();
    // The scroll bar counts units; moving it resets the row within the unit to 0.
    if (value != d->top.unit) {
        // The end of the range shows the end of the text, even inside a line or chunk
        // taller than the view.
        d->top = value >= verticalScrollBar()->maximum() ? d->last_top() : RowRef{value, 0};
        viewport()->update();
        d->tell_input_method();
    }
}

void TextArea::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    // Cached unit images hold the palette's colours, so they are dropped when the palette changes.
    if (event->type() == QEvent::PaletteChange)
        d->images.clear();
    // A font or style change alters the layout metrics, so layouts are rebuilt and the scroll
    // range recomputed.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        d->forget_layouts();
        d->sync_scrollbar();
        viewport()->update();
        d->tell_input_method();
    }
}

void TextArea::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == d->blink_timer.timerId()) {
        d->caret_shown = !d->caret_shown;
        // Only the caret's strip, widened 1 px to the left and 2 px to the right, is repainted.
        viewport()->update(cursor_rect(d->cursor).adjusted(-1, 0, 2, 0));
    } else if (event->timerId() == d->scroll_timer.timerId()) {
        const int y = d->drag_point.y();
        // Auto-scroll speeds up by a row for each 20 px past the edge: 45 px above the view
        // scrolls 3 rows up.
        if (y < 0)
            d->scroll_rows(-1 - (-y) / 20);
        else if (y >= viewport()->height())
            d->scroll_rows(1 + (y - viewport()->height()) / 20);
        Private::Change change(d);
        const QPoint clamped(d->drag_point.x(),
                             std::clamp(y, 0, std::max(0, viewport()->height() - 1)));
        // After the scroll, the selection is extended to the row now under the clamped pointer.
        d->move_to(position_at(clamped), true);
    } else {
        QAbstractScrollArea::timerEvent(event);
    }
}
