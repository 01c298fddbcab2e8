// TextArea's caret: moving it with or without extending the selection, its blinking, and
// the positions the movement keys go to.

#include "text/view/text_area_private.h"

#include "text/buffer/text_motion.h"

#include <QGuiApplication>
#include <QStyleHints>
#include <QTextLayout>

#include <algorithm>

void TextArea::Private::move_to(TextPosition p, bool extend)
{
    Change change(this);
    // The target goes through caret_stop before it is used, both for the caret and for the
    // selection's moving end.
    p = caret_stop(buffer, p);
    if (extend) {
        // Without an anchor, a single range that ends or starts at the caret is extended from its
        // other end, so Shift continues a selection made by a double-click or by the program;
        // otherwise the anchor is the caret. Example: a range (1,2) to (1,5) with the caret at
        // (1,5) and Shift+Right gives (1,2) to (1,6).
        if (!anchor) {
            const auto &ranges = selection.ranges();
            if (ranges.size() == 1 && ranges.front().end == cursor)
                anchor = ranges.front().start;
            else if (ranges.size() == 1 && ranges.front().start == cursor)
                anchor = ranges.front().end;
            else
                anchor = cursor;
        }
        const TextPosition fixed = *anchor;
        set_selection({std::min(fixed, p), std::max(fixed, p)});
        cursor = p;
        // Assigned again after set_selection and the caret change, so the anchor holds fixed
        // whatever they did to it.
        anchor = fixed;
        update_primary_selection();
    } else {
        // Without extending, the selection is dropped and the caret moves alone.
        clear_selection();
        cursor = p;
    }
    // Every move shows the caret at once and restarts the blink, then scrolls it into view.
    restart_blink();
    ensure_visible(cursor);
}

void TextArea::Private::move_by(KeyMotion key)
{
    // Only motions that keeps_remembered_x accepts keep the x a vertical move aims for; any other
    // drops it, so the next row step measures it afresh.
    if (!keeps_remembered_x(key.motion))
        forget_remembered_x();
    if (key.motion == Motion::next_page || key.motion == Motion::previous_page) {
        page_step(key.motion == Motion::next_page ? 1 : -1, key.select);
    } else if (key.motion == Motion::next_row || key.motion == Motion::previous_row) {
        const int direction = key.motion == Motion::next_row ? 1 : -1;
        // With no row beyond, Shift selects to the edge of the text and a plain Up or Down
        // changes nothing, as in the toolkit's own text controls.
        if (const std::optional<TextPosition> target = vertical_step(direction))
            move_to(*target, key.select);
        else if (key.select) {
            // {1, 0} is the start of the text.
            move_to(direction > 0 ? buffer.end_of_text() : TextPosition{1, 0}, true);
            forget_remembered_x();
        }
    } else {
        move_to(target_of(key), key.select);
    }
}

TextPosition TextArea::Private::target_of(KeyMotion key)
{
    // Without Shift, a character key first ends a one-range selection at that side.
    const bool ends_selection = !key.select && selection.size() == 1;
    switch (key.motion) {
    case Motion::next_character:
        return ends_selection ? selection.ranges().back().end : next_character(buffer, cursor);
    case Motion::previous_character:
        return ends_selection ? selection.ranges().front().start
                              : previous_character(buffer, cursor);
    case Motion::next_word:
        return next_word(buffer, cursor);
    case Motion::previous_word:
        return previous_word(buffer, cursor);
    case Motion::next_row:
        return vertical_step(1).value_or(cursor);
    case Motion::previous_row:
        return vertical_step(-1).value_or(cursor);
    case Motion::row_start:
        return row_edge(false);
    case Motion::row_end:
        return row_edge(true);
    case Motion::line_start:
        return line_start(buffer, cursor);
    case Motion::line_end:
        return line_end(buffer, cursor);
    case Motion::text_start:
        return {1, 0};
    case Motion::text_end:
        return buffer.end_of_text();
    case Motion::next_page:
    case Motion::previous_page:
        break;
    }
    return cursor;
}

void TextArea::Private::restart_blink()
{
    caret_shown = true;
    if (q->hasFocus()) {
        const int flash = QGuiApplication::styleHints()->cursorFlashTime();
        // Each on or off phase lasts half the flash time; a flash time of zero or less means no
        // blinking, so the timer stops and the caret stays shown.
        if (flash > 0)
            blink_timer.start(flash / 2, q);
        else
            blink_timer.stop();
    }
    q->viewport()->update();
}

int TextArea::Private::caret_x()
{
    return q->cursor_rect(cursor).x();
}

std::optional<TextPosition> TextArea::Private::vertical_step(int rows)
{
    // A negative desired_x means none is set; it is measured at the first vertical step and kept,
    // so a run of Up and Down holds the same x across short rows.
    if (desired_x < 0)
        desired_x = caret_x();
    RowRef r = row_of(cursor);
    // With no row that far, nullopt is returned and the caller decides what to do.
    for (; rows > 0; --rows) {
        if (!layouts.next_row(r))
            return std::nullopt;
    }
    for (; rows < 0; ++rows) {
        if (!layouts.previous_row(r))
            return std::nullopt;
    }
    return position_in_row(r, desired_x);
}

TextPosition TextArea::Private::row_edge(bool end)
{
    const Location at = locate(cursor);
    QTextLayout *laid_out = layout(at.key());
    const int row_index = laid_out->lineForTextPosition(at.index).lineNumber();
    // A negative row index leaves the caret where it is.
    if (row_index < 0)
        return cursor;
    const QTextLine row = laid_out->lineAt(row_index);
    if (!end)
        return position_of(at.line, at.chunk, row.textStart());
    int index = row.textStart() + row.textLength();
    const bool last_row_of_line =
        row_index + 1 == laid_out->lineCount() && at.chunk + 1 == chunk_count(at.line);
    // At the end of a wrapped row that is not the last of its line, a trailing space is stepped
    // back over, so the caret stays on this row instead of the start of the next. Example: a row
    // "foo " from index 0 gives 4, trimmed to 3.
    if (!last_row_of_line && index > row.textStart() &&
        text_of(at.line)[chunk_start(at.line, at.chunk) + index - 1].isSpace())
        --index;
    return position_of(at.line, at.chunk, index);
}

void TextArea::Private::page_step(int direction, bool extend)
{
    // A page is the view height less the top row's height, keeping one row of context, and at
    // least 1 pixel.
    const int height = std::max(1, q->viewport()->height() - row_height(top));
    const QRect caret = q->cursor_rect(cursor);
    const int x = desired_x >= 0 ? desired_x : caret.x();
    // The target row is found a page away from the caret's centre before the view scrolls by the
    // same amount.
    const RowRef target_row = row_at(caret.center().y() + direction * height).first;
    const TextPosition target = position_in_row(target_row, x);
    scroll_pixels(direction * height);
    move_to(target, extend);
    // Set after the move, so following page or row steps aim at the same x.
    desired_x = x;
}
