// TextArea's display rows and scrolling: which row shows a position, where a row stands in
// the viewport, and moving the view's top row.

#include "text/view/text_area_private.h"

#include "text/buffer/text_motion.h"

#include <QFontMetrics>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>

// Walks back from the last row while the rows still fit: in a 100-pixel viewport with 18-pixel
// rows the sum goes 18, 36, 54, 72, 90, and the next row would make 108, so the top is four rows
// before the last.
RowRef TextArea::Private::last_top()
{
    const int height = q->viewport()->height();
    RowRef r = layouts.last_row();
    int sum = row_height(r);
    RowRef before = r;
    while (layouts.previous_row(before)) {
        const int h = row_height(before);
        if (sum + h > height)
            break;
        sum += h;
        r = before;
    }
    return r;
}

int TextArea::Private::layout_index(const Location &at)
{
    // Maps a chunk index to its layout index once the preedit text is inserted: with the caret at
    // 5, preedit "abc" and preedit cursor 1, index 5 gives 6, 7 gives 10, and 3 stays 3.
    if (preedit.isEmpty() || layouts.preedit_key() != at.key())
        return at.index;
    const int caret = locate(cursor).index;
    if (at.index == caret)
        return at.index + preedit_cursor;
    return at.index > caret ? at.index + int(preedit.size()) : at.index;
}

RowRef TextArea::Private::row_of(TextPosition p)
{
    const Location at = locate(p);
    QTextLayout *laid_out = layout(at.key());
    const int index = layout_index(at);
    // The row number is kept at 0 or more.
    const int row = std::max(0, laid_out->lineForTextPosition(index).lineNumber());
    return {layouts.unit_of(at.key()), row};
}

std::optional<int> TextArea::Private::y_of(RowRef target)
{
    // The walk stops one viewport height plus two font heights from the top; a target farther away
    // gives nothing.
    const int limit = q->viewport()->height() + 2 * QFontMetrics(q->font()).height();
    RowRef r = top;
    int y = 0;
    if (target < top) {
        while (r != target && y > -limit) {
            if (!layouts.previous_row(r))
                return std::nullopt;
            y -= row_height(r);
        }
        // Rows above the top get negative y; reaching the start of the text before the target also
        // gives nothing.
        return r == target ? std::optional(y) : std::nullopt;
    }
    while (r != target && y < limit) {
        y += row_height(r);
        if (!layouts.next_row(r))
            return std::nullopt;
    }
    return r == target ? std::optional(y) : std::nullopt;
}

std::pair<RowRef, int> TextArea::Private::row_at(int y)
{
    RowRef r = top;
    int row_top = 0;
    // Above the viewport, the walk goes up until a row's top is at or above y, or the text starts.
    if (y < 0) {
        while (row_top > y && layouts.previous_row(r))
            row_top -= row_height(r);
        return {r, row_top};
    }
    // Below, the walk stops at the row whose span holds y, or at the last row.
    for (int h = row_height(r); row_top + h <= y; h = row_height(r)) {
        if (!layouts.next_row(r))
            break;
        row_top += h;
    }
    return {r, row_top};
}

TextPosition TextArea::Private::position_in_row(RowRef r, int x, QTextLine::CursorPosition mode)
{
    const LayoutKey key = layouts.key_of_unit(r.unit);
    QTextLayout *laid_out = layout(key);
    if (laid_out->lineCount() == 0)
        return {key.line, to_column(key.line, chunk_start(key.line, key.chunk))};
    // A row number past the layout's last line is clamped to that line.
    const QTextLine row = laid_out->lineAt(std::min(r.row, laid_out->lineCount() - 1));
    int index = row.xToCursor(x - LayoutCache::side_margin, mode);
    if (layouts.preedit_key() == key) {
        const int at = locate(cursor).index;
        // Layout indexes past the caret drop the preedit's length, but never below the caret, so a
        // click inside the preedit text lands on the caret: caret 5 with preedit length 3 maps 7
        // to 5 and 10 to 7.
        if (index > at)
            index = std::max(at, index - int(preedit.size()));
    }
    return position_of(key.line, key.chunk, index);
}

TextPosition TextArea::Private::character_at(QPoint point)
{
    const RowRef r = row_at(point.y()).first;
    const QTextLayout *laid_out = layout(layouts.key_of_unit(r.unit));
    const bool past_text =
        laid_out->lineCount() > 0 &&
        point.x() - LayoutCache::side_margin >=
            laid_out->lineAt(std::min(r.row, laid_out->lineCount() - 1)).naturalTextWidth();
    if (!past_text)
        return position_in_row(r, point.x(), QTextLine::CursorOnCharacter);
    // Past the end of a row's text: the character before the caret place there, so that
    // the last word of the row is the one picked, as in the toolkit's own text controls.
    const TextPosition p = caret_stop(buffer, position_in_row(r, point.x()));
    // At column 0 there is no previous character, so the position stays.
    return p.column > 0 ? previous_character(buffer, p) : p;
}

void TextArea::Private::set_top(RowRef r)
{
    // The top is clamped to last_top, and a negative unit becomes the default RowRef.
    const RowRef limit = last_top();
    if (limit < r)
        r = limit;
    if (r.unit < 0)
        r = {};
    r = layouts.row_at_or_after(r);
    // The scrollbar, repaint and input method are updated only when the top really moves.
    if (r == top)
        return;
    top = r;
    sync_scrollbar();
    q->viewport()->update();
    tell_input_method();
}

void TextArea::Private::scroll_rows(int n)
{
    RowRef r = top;
    // Steps row by row and stops early at either end of the text.
    for (; n > 0 && layouts.next_row(r); --n) {
    }
    for (; n < 0 && layouts.previous_row(r); ++n) {
    }
    set_top(r);
}

void TextArea::Private::scroll_pixels(int dy)
{
    RowRef r = top;
    if (dy > 0) {
        // Downward, only whole rows that fit in dy are passed: dy 30 with 18-pixel rows moves one
        // row. Upward, a row that is only partly covered counts, so dy -30 moves two rows.
        for (int moved = 0; moved + row_height(r) <= dy;) {
            moved += row_height(r);
            if (!layouts.next_row(r))
                break;
        }
    } else {
        for (int moved = 0; moved < -dy && layouts.previous_row(r);)
            moved += row_height(r);
    }
    set_top(r);
}

void TextArea::Private::sync_scrollbar()
{
    // The scrollbar counts units, not rows: its value is the top unit and its maximum is
    // last_top's unit.
    top = layouts.row_at_or_after(top);
    const RowRef limit = last_top();
    if (limit < top)
        top = limit;
    QScrollBar *bar = q->verticalScrollBar();
    // Units that begin inside the viewport make up a page.
    int page = 0;
    RowRef r = top;
    for (int y = 0; y < q->viewport()->height();) {
        // Only units whose first row falls in the viewport add to the page step, which is at least
        // 1.
        if (r.row == 0)
            ++page;
        y += row_height(r);
        if (!layouts.next_row(r))
            break;
    }
    // syncing_scrollbar is true only while these setters run.
    syncing_scrollbar = true;
    bar->setRange(0, limit.unit);
    bar->setPageStep(std::max(1, page));
    bar->setSingleStep(1);
    bar->setValue(top.unit);
    syncing_scrollbar = false;
}

void TextArea::Private::ensure_visible(TextPosition p)
{
    const RowRef target = row_of(p);
    // A target above the view becomes the top row.
    if (target < top) {
        set_top(target);
        return;
    }
    const int height = q->viewport()->height();
    const std::optional<int> y = y_of(target);
    // A target already shown in full leaves the view where it is.
    if (y && *y + row_height(target) <= height)
        return;
    RowRef r = target;
    int sum = row_height(r);
    // Otherwise the target is put at the bottom: the walk goes back from it while the summed row
    // heights still fit the viewport.
    for (RowRef before = r; layouts.previous_row(before);) {
        sum += row_height(before);
        if (sum > height)
            break;
        r = before;
    }
    set_top(r);
}
