// TextArea's caret: moving it with or without extending the selection, its blinking, and
// the positions the movement keys go to.

#include "text/text_area_private.h"

#include <QGuiApplication>
#include <QStyleHints>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>

namespace {

// How many UTF-16 units of a line the word rules look at around a position.
constexpr int word_window = 256;

// Letters, digits, combining marks and underscore make up words for the word-jump keys. Any other
// non-space character counts as a one-character step.
bool is_word_character(QChar c)
{
    return c.isLetterOrNumber() || c.isMark() || c == QLatin1Char('_');
}

}  // namespace

// Puts the caret at p, clamped into the text. With extend, the selection runs from the anchor to
// p; without it, any selection is dropped. In both cases the caret blink restarts and the caret is
// scrolled into view.
void TextArea::Private::move_to(TextPosition p, bool extend)
{
    Change change(this);
    p = clamped(p);
    if (extend) {
        // Without an anchor, one is chosen so that extending grows a single existing range from
        // its far end. If the caret sits at that range's end, its start becomes the anchor, and
        // the reverse also holds. Otherwise the caret itself becomes the anchor.
        if (!anchor) {
            const auto &ranges = selection.ranges();
            if (ranges.size() == 1 && ranges.front().end == cursor)
                anchor = ranges.front().start;
            else if (ranges.size() == 1 && ranges.front().start == cursor)
                anchor = ranges.front().end;
            else
                anchor = cursor;
        }
        // The fixed end is copied and written back after set_selection, so it survives whatever
        // set_selection does to anchor.
        const TextPosition fixed = *anchor;
        // Ranges are stored start first: anchor (3,5) with p (1,2) gives the range (1,2)–(3,5),
        // with the caret at (1,2).
        set_selection({std::min(fixed, p), std::max(fixed, p)});
        cursor = p;
        anchor = fixed;
        update_primary_selection();
    } else {
        clear_selection();
        cursor = p;
    }
    restart_blink();
    ensure_visible(cursor);
}

void TextArea::Private::restart_blink()
{
    // The caret becomes visible at once on every move. The timer then toggles it each half flash
    // period, so a 1000 ms flash time gives a toggle every 500 ms.
    caret_shown = true;
    if (q->hasFocus()) {
        const int flash = QGuiApplication::styleHints()->cursorFlashTime();
        // A flash time of 0 or less means no blinking: the timer is stopped and the caret stays
        // shown.
        if (flash > 0)
            blink_timer.start(flash / 2, q);
        else
            blink_timer.stop();
    }
    q->viewport()->update();
}

TextPosition TextArea::Private::next_character(TextPosition p)
{
    if (p.column < buffer.line_length(p.line))
        return {p.line, p.column + 1};
    // Lines start at 1 and columns at 0. Past a line's end the step goes to column 0 of the next
    // line; at the end of the last line p comes back unchanged.
    return p.line < buffer.line_count() ? TextPosition{p.line + 1, 0} : p;
}

TextPosition TextArea::Private::previous_character(TextPosition p)
{
    if (p.column > 0)
        return {p.line, p.column - 1};
    return p.line > 1 ? TextPosition{p.line - 1, buffer.line_length(p.line - 1)} : p;
}

std::pair<int, int> TextArea::Private::word_at(int line, int index)
{
    const QString &text = text_of(line);
    // Only word_window units on each side are handed to the boundary finder, so the cost is
    // bounded on long lines. For example, index 1000 looks at units 744 to 1256.
    const int from = std::max(0, index - word_window);
    const int to = std::min(int(text.size()), index + word_window);
    // An empty window (an empty line) yields an empty range at index.
    if (from == to)
        return {index, index};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word,
                               QStringView(text).mid(from, to - from).toString());
    // at is held inside the window, so a position at the line end examines the character before
    // it.
    const int at = std::min(index, to - 1) - from;
    finder.setPosition(at);
    // Off a boundary, the word starts at the previous boundary, or at 0 when toPreviousBoundary
    // finds none (-1).
    const int start = finder.isAtBoundary() ? at : std::max(0, int(finder.toPreviousBoundary()));
    finder.setPosition(at);
    const int next = int(finder.toNextBoundary());
    // toNextBoundary returns -1 when there is none; the word then runs to the window's end.
    const int end = next < 0 ? to - from : next;
    return {from + start, from + end};
}

TextPosition TextArea::Private::next_word(TextPosition p)
{
    const QString &text = text_of(p.line);
    int i = to_utf16(p.line, p.column);
    // From the end of a line the jump goes to the start of the next line.
    if (i >= text.size())
        return next_character(p);
    // Skip the rest of the current word or punctuation, then the white space after it.
    if (is_word_character(text[i])) {
        while (i < text.size() && is_word_character(text[i]))
            ++i;
    } else if (!text[i].isSpace()) {
        // One punctuation character is a single step: from the comma in "foo, bar" the caret lands
        // on "bar".
        ++i;
    }
    while (i < text.size() && text[i].isSpace())
        ++i;
    return {p.line, to_column(p.line, i)};
}

TextPosition TextArea::Private::previous_word(TextPosition p)
{
    const QString &text = text_of(p.line);
    int i = to_utf16(p.line, p.column);
    // At column 0 the jump goes to the end of the previous line.
    if (i == 0)
        return previous_character(p);
    // Spaces before the caret are skipped first, then a whole word or one punctuation character,
    // so "foo  |" goes to the start of "foo".
    while (i > 0 && text[i - 1].isSpace())
        --i;
    if (i > 0 && is_word_character(text[i - 1])) {
        while (i > 0 && is_word_character(text[i - 1]))
            --i;
    } else if (i > 0) {
        --i;
    }
    return {p.line, to_column(p.line, i)};
}

int TextArea::Private::caret_x()
{
    return q->cursor_rect(cursor).x();
}

TextPosition TextArea::Private::vertical_step(int rows)
{
    // desired_x holds the pixel x across repeated vertical steps and is measured only after it has
    // been reset to -1. Crossing a short row and coming back therefore restores the original x.
    if (desired_x < 0)
        desired_x = caret_x();
    // As in the toolkit's own text controls, there is no step past the first or the last
    // row.
    RowRef r = row_of(cursor);
    // If there is not enough room for every requested row, the caret stays where it is instead of
    // stopping partway.
    for (; rows > 0; --rows) {
        if (!layouts.next_row(r))
            return cursor;
    }
    for (; rows < 0; ++rows) {
        if (!layouts.previous_row(r))
            return cursor;
    }
    return position_in_row(r, desired_x);
}

TextPosition TextArea::Private::row_edge(bool end)
{
    // Home and End work on the visual row containing the caret, not on the whole logical line.
    const Location at = locate(cursor);
    QTextLayout *l = layout(at.key());
    const int row_index = l->lineForTextPosition(at.index).lineNumber();
    // A negative row number means the caret index is in no laid-out row; the caret then stays.
    if (row_index < 0)
        return cursor;
    const QTextLine row = l->lineAt(row_index);
    if (!end)
        return position_of(at.line, at.chunk, row.textStart());
    int index = row.textStart() + row.textLength();
    const bool last_row_of_line =
        row_index + 1 == l->lineCount() && at.chunk + 1 == chunk_count(at.line);
    // On a wrapped row that is not the line's last, End stops before the trailing space where the
    // wrap happened, which keeps the caret on this row.
    if (!last_row_of_line && index > row.textStart()
        && text_of(at.line)[chunk_start(at.line, at.chunk) + index - 1].isSpace())
        --index;
    return position_of(at.line, at.chunk, index);
}

void TextArea::Private::page_step(int direction, bool extend)
{
    // A page is the view height less the top row's height, and at least 1 px. For example, a 600
    // px view with 20 px rows pages by 580 px.
    const int height = std::max(1, q->viewport()->height() - row_height(top));
    const QRect caret = q->cursor_rect(cursor);
    const int x = desired_x >= 0 ? desired_x : caret.x();
    // The target row is found from the caret's centre before scrolling, while the layout
    // coordinates still match the caret rect.
    const RowRef target_row = row_at(caret.center().y() + direction * height).first;
    const TextPosition target = position_in_row(target_row, x);
    // Scrolling by the same distance leaves the caret at about the same height in the view.
    scroll_pixels(direction * height);
    move_to(target, extend);
    // The x is kept for later vertical or page steps, even where the caret landed at a different
    // x.
    desired_x = x;
}
