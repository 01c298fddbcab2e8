/*
 * Implements the editing widget around a private part that holds the buffer, the caret, the
 * selection and highlight sets, the scroll units and a cache of one wrapped QTextLayout per line
 * or chunk. Every geometric question, such as the caret rectangle, the position under a point or
 * scrolling, walks display rows through those layouts from the top row. Changes run inside Change
 * guards; only the outermost guard compares the cursor and version counters it saved, then
 * refreshes the preedit layout, the scrollbar and the repaint and emits signals and accessibility
 * events. Buffer edits reach the view through the edited signal, which renumbers the scroll units,
 * the layouts and the top row before moving the caret and the sets.
 */
#include "text/text_area.h"

#include "text/display_text.h"
#include "text/line_chunks.h"
#include "text/line_columns.h"
#include "text/range_set.h"
#include "text/scroll_units.h"
#include "text/text_area_accessible.h"

#include <QAccessible>
#include <QApplication>
#include <QBasicTimer>
#include <QClipboard>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>

namespace {

// Space between the viewport's left and right edges and the text, room for the caret.
constexpr int side_margin = 2;
// How many chunks or lines the layout cache keeps before it drops what is far from view.
constexpr size_t layout_cache_limit = 400;
// Auto-scroll interval while a drag is past the viewport's top or bottom edge.
constexpr int auto_scroll_interval_ms = 50;
// How many UTF-16 units of a line the word rules look at around a position.
constexpr int word_window = 256;

// A display row: row `row` of the layout of scroll unit `unit`. A scroll unit is a line,
// or one chunk of a long line.
struct RowRef
{
    int unit = 0;
    int row = 0;
    // Ordered by unit, then by row, so comparing two refs tells which row comes first in the text.
    friend auto operator<=>(const RowRef &, const RowRef &) = default;
};

// A place as the layouts see it.
struct Location
{
    int line = 1;
    // A line of a single chunk has only chunk 0.
    int chunk = 0;
    int index = 0;  // UTF-16 index inside the chunk
};

// The characters that make up a word for word movement: letters, digits, combining marks and the
// underscore.
bool is_word_character(QChar c)
{
    return c.isLetterOrNumber() || c.isMark() || c == QLatin1Char('_');
}

}  // namespace

// q is the widget itself, asked for the font, the viewport and the scrollbar.
struct TextArea::Private
{
    explicit Private(TextArea *area) : q(area) {}

    TextArea *q;
    TextBuffer buffer;
    // The caret, as a line counted from 1 and a column.
    TextPosition cursor;
    // The fixed end of a selection made with the keyboard or the mouse.
    std::optional<TextPosition> anchor;
    // Any number of ranges; the keyboard takes front().start and back().end as the first and last
    // selected positions.
    RangeSet selection;
    RangeSet highlight;
    QColor highlight_color = QColor(0xcd, 0xe8, 0xff);
    // These three start out invalid, and painting then falls back to the palette.
    QColor cursor_color;
    QColor text_color;
    QColor background_color;

    ScrollUnits units;

    // One wrapped layout per (line, chunk), built on demand by layout(); all of them are wrapped
    // at layout_width.
    std::map<std::pair<int, int>, std::unique_ptr<QTextLayout>> layouts;
    // The drawn text of the plain units in view (no selection, highlight or preedit):
    // copying an image is much cheaper than drawing the glyphs again on every repaint.
    std::map<std::pair<int, int>, QPixmap> images;
    // Starts at -1 so that the first call to layout() meets a different width.
    int layout_width = -1;
    // The (line, chunk) whose layout was built with the preedit text in it; that layout no longer
    // matches the text alone and is dropped when the caret or the preedit changes.
    std::optional<std::pair<int, int>> preedit_layout;

    // The display row at the viewport's top.
    RowRef top;
    // Set while sync_scrollbar changes the scrollbar, so scrollContentsBy ignores the value
    // changes it causes.
    bool syncing_scrollbar = false;

    QBasicTimer blink_timer;
    // Toggled by the blink timer; the caret is painted only while this is true.
    bool caret_shown = true;
    // The x that vertical moves keep so the caret returns to its place after shorter rows; -1
    // means it is taken from the caret again on the next step.
    int desired_x = -1;

    enum class DragUnit { character, word, line };
    // What a drag grows by: characters after a single click, words after a double click, lines
    // after a triple click.
    DragUnit drag_unit = DragUnit::character;
    bool dragging = false;
    // The unit first clicked; it stays selected whichever way the drag goes.
    TextRange drag_origin;
    QPoint drag_point;
    QBasicTimer scroll_timer;
    // Started by a double click; a press soon afterwards, near double_click_point, counts as a
    // triple click.
    QElapsedTimer since_double_click;
    QPoint double_click_point;

    // The input method's uncommitted text, shown at the caret but not held in the buffer.
    QString preedit;
    // Caret index inside the preedit text, from 0 to its length.
    int preedit_cursor = 0;

    // Column counts of the last line counted that has surrogate pairs; holds() tells which line
    // that is.
    LineColumns columns;

    // Number of Change guards alive; the last one to end finishes the change.
    int change_depth = 0;
    // Raised by each buffer edit and each selection change; Change compares them to decide what to
    // signal.
    quint64 text_version = 0;
    quint64 selection_version = 0;

    // --- columns and positions

    const QString &text_of(int line) const { return buffer.line_text(line); }

    // Counts the columns of a line with surrogate pairs unless they are counted already.
    void count_columns(int line)
    {
        if (!columns.holds(line))
            columns.count(line, text_of(line));
    }

    // After an edit inside one line, only the columns from the edit on are counted again,
    // so that typing at the end of a huge line does not count it all.
    void columns_follow(const TextEdit &edit)
    {
        // The counts are kept only for an edit that stays within a line already counted and still
        // having surrogate pairs; any other edit forgets them, and the next question counts again.
        const int line = edit.start.line;
        if (columns.holds(line) && edit.removed_end.line == line &&
            edit.inserted_end.line == line && buffer.line_has_surrogates(line))
            columns.follow(text_of(line), edit.start.column);
        else
            columns.forget();
    }

    // Without surrogate pairs, each UTF-16 unit is one column, so the line's length is its column
    // count.
    int line_columns(int line)
    {
        if (!buffer.line_has_surrogates(line))
            return int(text_of(line).size());
        count_columns(line);
        return columns.columns();
    }

    // Column to UTF-16 index; on the path without surrogates it is just the column clamped to the
    // line's length.
    int to_utf16(int line, int column)
    {
        const QString &text = text_of(line);
        if (!buffer.line_has_surrogates(line))
            return std::clamp(column, 0, int(text.size()));
        count_columns(line);
        return columns.utf16_index(text, column);
    }

    int to_column(int line, int index)
    {
        const QString &text = text_of(line);
        if (!buffer.line_has_surrogates(line))
            return std::clamp(index, 0, int(text.size()));
        count_columns(line);
        return columns.column_of(text, index);
    }

    // The nearest place where the caret may stand.
    TextPosition clamped(TextPosition p)
    {
        // A line before the first goes to the text's start and a line past the last to the end of
        // the last line; otherwise the column is capped at the line's column count.
        if (p.line < 1)
            return {1, 0};
        if (p.line > buffer.line_count()) {
            const int last = buffer.line_count();
            return {last, line_columns(last)};
        }
        if (p.column <= 0)
            return {p.line, 0};
        if (!buffer.line_has_surrogates(p.line))
            return {p.line, std::min(p.column, int(text_of(p.line).size()))};
        return {p.line, std::min(p.column, line_columns(p.line))};
    }

    // Clamps a range end, which may stand after the terminating line feed.
    TextPosition clamped_end(TextPosition p)
    {
        // Past the last line means the end of the text as end_of_text gives it; inside the text a
        // range end clamps as the caret would.
        return p.line > buffer.line_count() ? buffer.end_of_text() : clamped(p);
    }

    // --- scroll units

    int chunk_count(int line) const { return line_chunk_count(text_of(line).size()); }

    int chunk_start(int line, int chunk) const { return line_chunk_start(text_of(line), chunk); }

    // The last chunk ends at the line's end, and any other chunk at the next chunk's start.
    int chunk_end(int line, int chunk) const
    {
        return chunk + 1 >= chunk_count(line) ? int(text_of(line).size())
                                              : chunk_start(line, chunk + 1);
    }

    // One unit per line plus the extra units of the long lines.
    int unit_count() const { return units.count(buffer.line_count()); }

    int unit_of(int line, int chunk) const { return units.unit_of(line, chunk); }

    std::pair<int, int> line_of_unit(int unit) const { return units.line_of(unit); }

    Location locate(TextPosition p)
    {
        p = clamped(p);
        const QString &text = text_of(p.line);
        const int index = to_utf16(p.line, p.column);
        // A line no longer than one chunk has only chunk 0, so the chunk search is skipped;
        // otherwise the index is made relative to its chunk's start.
        const int chunk = text.size() > line_chunk_size ? line_chunk_of(text, index) : 0;
        return {p.line, chunk, index - chunk_start(p.line, chunk)};
    }

    // Inverse of locate: a chunk-relative index back to a column of the line.
    TextPosition position_of(int line, int chunk, int index)
    {
        return {line, to_column(line, chunk_start(line, chunk) + index)};
    }

    // --- layouts

    int text_width() const { return std::max(10, q->viewport()->width() - 2 * side_margin); }

    // Returns the cached layout of a chunk, building and wrapping it on first use; a changed text
    // width first drops every layout and image, so all cached layouts share one width.
    QTextLayout *layout(int line, int chunk)
    {
        if (layout_width != text_width()) {
            forget_layouts();
            layout_width = text_width();
        }
        // operator[] inserts an empty entry when the key is missing, and the build below fills it.
        auto &entry = layouts[{line, chunk}];
        if (entry)
            return entry.get();
        const int from = chunk_start(line, chunk);
        const int to = chunk_end(line, chunk);
        // The layout holds only this chunk's text, through display_text, in the widget's font and
        // for the viewport's device.
        entry = std::make_unique<QTextLayout>(
            display_text(QStringView(text_of(line)).mid(from, to - from)), q->font(),
            q->viewport());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        // A tab stop every eight widths of a space in the widget's font.
        option.setTabStopDistance(8 * QFontMetricsF(q->font()).horizontalAdvance(QLatin1Char(' ')));
        entry->setTextOption(option);
        entry->setCacheEnabled(true);
        // The preedit text goes into the layout of the chunk holding the caret, at the caret's
        // index, and that key is remembered so the layout can be dropped later.
        if (!preedit.isEmpty()) {
            const Location at = locate(cursor);
            if (at.line == line && at.chunk == chunk) {
                entry->setPreeditArea(at.index, preedit);
                preedit_layout = std::pair{line, chunk};
            }
        }
        entry->beginLayout();
        // Rows stand at whole pixels so that scrolling by rows and painting agree.
        int y = 0;
        for (QTextLine row = entry->createLine(); row.isValid(); row = entry->createLine()) {
            row.setLineWidth(layout_width);
            row.setPosition(QPointF(0, y));
            // Each row takes at least one pixel, rounded up, so the next row never overlaps it;
            // rows of 15.4 pixels stand at 0, 16 and 32.
            y += std::max(1, qCeil(row.height()));
        }
        entry->endLayout();
        return entry.get();
    }

    // The scroll units turn the unit into its line and chunk.
    QTextLayout *unit_layout(int unit)
    {
        const auto [line, chunk] = line_of_unit(unit);
        return layout(line, chunk);
    }

    // A layout is dropped together with its image, so no image outlives the layout it was drawn
    // from.
    void drop_layout(std::pair<int, int> key)
    {
        layouts.erase(key);
        images.erase(key);
    }

    void forget_layouts()
    {
        layouts.clear();
        images.clear();
    }

    // Drops what was built from the edited lines and renumbers the lines after them.
    template <typename Cache> static void keys_follow(Cache &cache, const TextEdit &edit)
    {
        const int delta = edit.inserted_end.line - edit.removed_end.line;
        auto first = cache.lower_bound({edit.start.line, 0});
        auto last = cache.lower_bound({edit.removed_end.line + 1, 0});
        cache.erase(first, last);
        if (delta == 0)
            return;
        // A new map is built because the keys of a std::map cannot be changed in place.
        Cache moved;
        for (auto &[key, value] : cache)
            moved.emplace(
                key.first > edit.removed_end.line ? std::pair{key.first + delta, key.second} : key,
                std::move(value));
        cache = std::move(moved);
    }

    void layouts_follow(const TextEdit &edit)
    {
        keys_follow(layouts, edit);
        keys_follow(images, edit);
    }

    // The drawn text of a plain unit, made on first use.
    const QPixmap &unit_image(std::pair<int, int> key, QTextLayout *l, int height,
                              const QColor &background, const QColor &foreground)
    {
        // An image that is null or was made for another device pixel ratio is drawn again.
        QPixmap &image = images[key];
        const qreal ratio = q->viewport()->devicePixelRatioF();
        if (image.isNull() || image.devicePixelRatio() != ratio) {
            // Sized in device pixels at the viewport's full width and the unit's height, then
            // marked with the ratio so it paints at logical size.
            image = QPixmap(QSize(q->viewport()->width(), height) * ratio);
            image.setDevicePixelRatio(ratio);
            image.fill(background);
            QPainter painter(&image);
            painter.setPen(foreground);
            // Drawn at the side margin like a direct draw, so copying the image at x 0 gives the
            // same picture.
            l->draw(&painter, QPointF(side_margin, 0));
        }
        return image;
    }

    // Keeps images only for the units last drawn.
    void trim_images(int first_unit, int last_unit)
    {
        // Each key is turned into its unit through the scroll units, since keys are lines and
        // chunks.
        for (auto it = images.begin(); it != images.end();) {
            const int unit = unit_of(it->first.first, it->first.second);
            it = (unit < first_unit || unit > last_unit) ? images.erase(it) : std::next(it);
        }
    }

    // Keeps the cache small by dropping what lies far from the view.
    void trim_layouts()
    {
        // Under the limit nothing goes; over it, every layout outside 100 units above the top and
        // 200 below is dropped along with its image, so top unit 500 keeps units 400 to 700.
        if (layouts.size() <= layout_cache_limit)
            return;
        const int first = std::max(0, top.unit - 100);
        const int last = top.unit + 200;
        for (auto it = layouts.begin(); it != layouts.end();) {
            const int unit = unit_of(it->first.first, it->first.second);
            if (unit < first || unit > last) {
                images.erase(it->first);
                it = layouts.erase(it);
            } else {
                ++it;
            }
        }
    }

    // Drops the layout that held the preedit text and, while there is preedit text, the layout of
    // the chunk now holding the caret, so both are built again.
    void refresh_preedit_layout()
    {
        if (preedit_layout)
            drop_layout(*preedit_layout);
        preedit_layout.reset();
        // The caret's chunk is dropped as well, so that its next build takes in the current
        // preedit text.
        if (!preedit.isEmpty()) {
            const Location at = locate(cursor);
            drop_layout({at.line, at.chunk});
        }
    }

    // --- rows

    int row_count(int unit) { return std::max(1, unit_layout(unit)->lineCount()); }

    // A layout with no rows still counts as one row of the font's height, as row_count does, so
    // every unit takes up room.
    int row_height(RowRef r)
    {
        QTextLayout *l = unit_layout(r.unit);
        // A row past the layout's rows, as in a layout with none, gets the font's line height.
        if (r.row >= l->lineCount())
            return QFontMetrics(q->font()).height();
        // Rounded up and at least one pixel, the same spacing the rows were placed at.
        return std::max(1, qCeil(l->lineAt(r.row).height()));
    }

    // Steps to the next row, moving to the first row of the next unit at a unit's end; at the
    // text's last row it returns false and leaves r unchanged.
    bool next_row(RowRef &r)
    {
        if (r.row + 1 < row_count(r.unit)) {
            ++r.row;
            return true;
        }
        if (r.unit + 1 >= unit_count())
            return false;
        r = {r.unit + 1, 0};
        return true;
    }

    // Steps to the previous row, moving to the last row of the previous unit at a unit's start; at
    // the first row it returns false.
    bool previous_row(RowRef &r)
    {
        if (r.row > 0) {
            --r.row;
            return true;
        }
        if (r.unit == 0)
            return false;
        r = {r.unit - 1, row_count(r.unit - 1) - 1};
        return true;
    }

    // The last row of the last unit.
    RowRef last_row() { return {unit_count() - 1, row_count(unit_count() - 1) - 1}; }

    // The highest top that still fills the viewport down to the end of the text.
    RowRef last_top()
    {
        // Walks up from the last row while the rows still fit in the viewport's height; with a
        // viewport of 100 and rows of 30, three rows fit, since a fourth would make 120.
        const int height = q->viewport()->height();
        RowRef r = last_row();
        int sum = row_height(r);
        RowRef before = r;
        while (previous_row(before)) {
            const int h = row_height(before);
            if (sum + h > height)
                break;
            sum += h;
            r = before;
        }
        return r;
    }

    // The index in a chunk's layout: preedit text shown at the caret shifts what follows.
    // Call after layout() for the chunk.
    int layout_index(const Location &at)
    {
        // Without preedit text in this chunk's layout, the layout index equals the chunk index.
        if (preedit.isEmpty() || preedit_layout != std::pair{at.line, at.chunk})
            return at.index;
        const int caret = locate(cursor).index;
        // The caret maps to the input method's cursor inside the preedit text, and indices after
        // it move past the whole preedit text. With a preedit of 3 whose cursor is at 1 and the
        // caret at index 10, 10 gives 11, 12 gives 15, and 9 stays 9.
        if (at.index == caret)
            return at.index + preedit_cursor;
        return at.index > caret ? at.index + int(preedit.size()) : at.index;
    }

    RowRef row_of(TextPosition p)
    {
        const Location at = locate(p);
        QTextLayout *l = layout(at.line, at.chunk);
        const int index = layout_index(at);
        // The row number is clamped at 0 so that a ref never has a negative row.
        const int row = std::max(0, l->lineForTextPosition(index).lineNumber());
        return {unit_of(at.line, at.chunk), row};
    }

    // Viewport y of a row's top, found by walking from the top row at most about one
    // screen, so that asking about a far row does not lay out the text in between.
    std::optional<int> y_of(RowRef target)
    {
        // The walk gives up beyond one viewport height plus two font lines from the top, and rows
        // farther away report no y.
        const int limit = q->viewport()->height() + 2 * QFontMetrics(q->font()).height();
        RowRef r = top;
        int y = 0;
        // Above the top, y goes negative by the height of each row passed.
        if (target < top) {
            while (r != target && y > -limit) {
                if (!previous_row(r))
                    return std::nullopt;
                y -= row_height(r);
            }
            // There is no y unless the target was reached within the limit.
            return r == target ? std::optional(y) : std::nullopt;
        }
        // Below the top, each row's height is added before moving past it, so y ends up at the
        // target's top.
        while (r != target && y < limit) {
            y += row_height(r);
            if (!next_row(r))
                return std::nullopt;
        }
        return r == target ? std::optional(y) : std::nullopt;
    }

    // The row at a viewport y and that row's top.
    std::pair<RowRef, int> row_at(int y)
    {
        // Walks from the top row; for y above the viewport it goes back while the row's top is
        // still below y, stopping at the text's first row.
        RowRef r = top;
        int row_top = 0;
        if (y < 0) {
            while (row_top > y && previous_row(r))
                row_top -= row_height(r);
            return {r, row_top};
        }
        // Moves down while y lies below the current row, and returns the text's last row for any y
        // past it; with rows of 20, y 45 gives the third row, with its top at 40.
        for (int h = row_height(r); row_top + h <= y; h = row_height(r)) {
            if (!next_row(r))
                break;
            row_top += h;
        }
        return {r, row_top};
    }

    // The position in a row nearest to viewport x.
    TextPosition position_in_row(RowRef r, int x)
    {
        const auto [line, chunk] = line_of_unit(r.unit);
        QTextLayout *l = layout(line, chunk);
        // A layout with no rows holds only the chunk's start.
        if (l->lineCount() == 0)
            return {line, to_column(line, chunk_start(line, chunk))};
        // A row number past the layout's rows uses its last row.
        const QTextLine row = l->lineAt(std::min(r.row, l->lineCount() - 1));
        // x is measured from the text, after the side margin.
        int index = row.xToCursor(x - side_margin);
        // In the layout that holds the preedit text, indices past the caret shift back by its
        // length, and any index inside the preedit text falls to the caret. With a preedit of 4 at
        // caret 10, 12 gives 10 and 16 gives 12.
        if (preedit_layout == std::pair{line, chunk}) {
            const int at = locate(cursor).index;
            if (index > at)
                index = std::max(at, index - int(preedit.size()));
        }
        return position_of(line, chunk, index);
    }

    // --- scrolling

    void set_top(RowRef r)
    {
        // The new top is clamped to no later than last_top and no earlier than the first row, and
        // its row is fitted into its unit; the scrollbar and the repaint follow only when the top
        // really changes.
        const RowRef limit = last_top();
        if (limit < r)
            r = limit;
        if (r.unit < 0)
            r = {};
        r.row = std::clamp(r.row, 0, row_count(r.unit) - 1);
        if (r == top)
            return;
        top = r;
        sync_scrollbar();
        q->viewport()->update();
    }

    // Moves the top by n rows, down for a positive n, stopping at either end of the text; set_top
    // then holds it at or before last_top.
    void scroll_rows(int n)
    {
        RowRef r = top;
        for (; n > 0 && next_row(r); --n) {
        }
        for (; n < 0 && previous_row(r); ++n) {
        }
        set_top(r);
    }

    void scroll_pixels(int dy)
    {
        RowRef r = top;
        if (dy > 0) {
            // Going down, whole rows are passed while their heights still fit in dy, and a
            // remainder smaller than the next row is dropped; dy 50 over rows of 20 passes two
            // rows.
            for (int moved = 0; moved + row_height(r) <= dy;) {
                moved += row_height(r);
                if (!next_row(r))
                    break;
            }
        } else {
            // Going up, rows are passed until at least -dy pixels are covered, so a partial row
            // counts as a whole one; dy -50 over rows of 20 passes three rows.
            for (int moved = 0; moved < -dy && previous_row(r);)
                moved += row_height(r);
        }
        set_top(r);
    }

    // Fits the top into the text, then sets the scrollbar's range up to last_top's unit, its page
    // to the units starting in view and its value to the top's unit.
    void sync_scrollbar()
    {
        top.row = std::clamp(top.row, 0, row_count(top.unit) - 1);
        const RowRef limit = last_top();
        if (limit < top)
            top = limit;
        QScrollBar *bar = q->verticalScrollBar();
        // Units that begin inside the viewport make up a page.
        int page = 0;
        RowRef r = top;
        // Only rows that start a unit are counted, so a view starting inside a tall unit can count
        // none, which is why the page step has a floor of 1.
        for (int y = 0; y < q->viewport()->height();) {
            if (r.row == 0)
                ++page;
            y += row_height(r);
            if (!next_row(r))
                break;
        }
        // The flag keeps scrollContentsBy from treating these value changes as a scroll by the
        // user.
        syncing_scrollbar = true;
        bar->setRange(0, limit.unit);
        bar->setPageStep(std::max(1, page));
        bar->setSingleStep(1);
        bar->setValue(top.unit);
        syncing_scrollbar = false;
    }

    // A row above the top becomes the new top, and a row already inside the viewport leaves the
    // view as it is; otherwise the view scrolls so the row sits at the bottom, with as many rows
    // above it as fit.
    void ensure_visible(TextPosition p)
    {
        const RowRef target = row_of(p);
        if (target < top) {
            set_top(target);
            return;
        }
        const int height = q->viewport()->height();
        // y_of gives nothing for a row too far below the top, and such a row scrolls as well.
        const std::optional<int> y = y_of(target);
        if (y && *y + row_height(target) <= height)
            return;
        RowRef r = target;
        int sum = row_height(r);
        // Gathers rows above the target while their total height stays within the viewport.
        for (RowRef before = r; previous_row(before);) {
            sum += row_height(before);
            if (sum > height)
                break;
            r = before;
        }
        set_top(r);
    }

    // --- edits

    // Groups changes so that signals, the scrollbar and the repaint happen once.
    struct Change
    {
        // Saves the cursor and the versions at the start; a nested guard only adds to the depth.
        explicit Change(Private *p)
            : d(p), cursor(p->cursor), text_version(p->text_version),
              selection_version(p->selection_version)
        {
            ++d->change_depth;
        }
        ~Change()
        {
            // Only the last guard to end compares and reports, so an operation made of several
            // changes emits each signal at most once.
            if (--d->change_depth == 0)
                d->finish_change(cursor, text_version, selection_version);
        }
        Change(const Change &) = delete;
        Change &operator=(const Change &) = delete;

        Private *d;
        TextPosition cursor;
        quint64 text_version;
        quint64 selection_version;
    };

    void finish_change(TextPosition old_cursor, quint64 old_text, quint64 old_selection)
    {
        // A moved caret needs the preedit text in the layout of its new chunk.
        if (old_cursor != cursor)
            refresh_preedit_layout();
        // An edit can change the number of units and rows, and with them the scrollbar.
        if (old_text != text_version)
            sync_scrollbar();
        // Runs after every change and drops layouts far from the top once the cache is over its
        // limit.
        trim_layouts();
        q->viewport()->update();
        if (old_text != text_version)
            Q_EMIT q->text_changed();
        if (old_selection != selection_version)
            Q_EMIT q->selection_changed();
        if (old_cursor != cursor) {
            Q_EMIT q->cursor_position_changed();
            if (QAccessible::isActive()) {
                // Accessibility takes offsets from TextAreaAccessible::offset_of, not lines and
                // columns.
                QAccessibleTextCursorEvent event(q, TextAreaAccessible::offset_of(q, cursor));
                QAccessible::updateAccessibility(&event);
            }
        }
        if (old_selection != selection_version && QAccessible::isActive()) {
            const bool any = !selection.is_empty();
            // Only the first selected range is reported; with no selection, both ends are -1.
            const TextRange first = any ? selection.ranges().front() : TextRange{};
            QAccessibleTextSelectionEvent event(
                q, any ? TextAreaAccessible::offset_of(q, first.start) : -1,
                any ? TextAreaAccessible::offset_of(q, first.end) : -1);
            QAccessible::updateAccessibility(&event);
        }
        if (old_text != text_version && QAccessible::isActive()) {
            QAccessibleEvent event(q, QAccessible::TextUpdated);
            QAccessible::updateAccessibility(&event);
        }
    }

    // Called from the buffer's edited signal once the buffer holds the new text; its own Change
    // groups the signals it causes.
    void on_edit(const TextEdit &edit)
    {
        Change change(this);
        ++text_version;
        // Column counts follow first, since clamping the caret below turns columns into indices.
        columns_follow(edit);
        // The scroll units still describe the old text here.
        const auto [top_line, top_chunk] = line_of_unit(top.unit);
        // The preedit layout is dropped under its old key, before the keys are renumbered.
        if (preedit_layout)
            drop_layout(*preedit_layout);
        preedit_layout.reset();
        // From here on, the scroll units describe the new text.
        units.follow(buffer, edit);
        layouts_follow(edit);
        // The view stays on the same text when lines change above it.
        if (edit.removed_end.line < top_line)
            top.unit =
                unit_of(top_line + edit.inserted_end.line - edit.removed_end.line, top_chunk);
        else if (edit.start.line < top_line)
            top = {unit_of(edit.start.line, 0), 0};
        // A top past the last unit, left after lines were removed at the end, moves to the last
        // unit.
        if (top.unit >= unit_count())
            top = {unit_count() - 1, 0};
        // The top's row must still exist in its unit, whose layout may now have fewer rows.
        top.row = std::min(top.row, row_count(top.unit) - 1);
        // The caret and the anchor move with opposite gravities, and the caret is clamped to the
        // new text.
        cursor = clamped(moved_by_edit(cursor, edit, Gravity::right));
        if (anchor)
            anchor = moved_by_edit(*anchor, edit, Gravity::left);
        // The selection counts as changed only when follow reports that it changed.
        if (selection.follow(edit))
            ++selection_version;
        // The highlight has no version; the repaint at the end of the change shows its new place.
        highlight.follow(edit);
    }

    void set_selection(TextRange range)
    {
        // A range equal to the only selected one, or an empty range with nothing selected, changes
        // nothing and raises no version.
        if (selection.size() == 1 && selection.ranges().front() == range)
            return;
        if (selection.is_empty() && range.is_empty())
            return;
        selection.clear();
        selection.add(range);
        ++selection_version;
    }

    // The anchor is dropped even when nothing is selected, so the next extended move starts from
    // the caret or from a selection end.
    void clear_selection()
    {
        anchor.reset();
        if (selection.is_empty())
            return;
        selection.clear();
        ++selection_version;
    }

    // Deletes every selected range; the caret follows the text.
    bool delete_selection()
    {
        if (selection.is_empty())
            return false;
        // Copied, because clearing the set empties it.
        const std::vector<TextRange> ranges = selection.ranges();
        clear_selection();
        // Removed from the last range to the first, so each removal leaves the positions of the
        // ranges before it unchanged.
        for (auto it = ranges.rbegin(); it != ranges.rend(); ++it)
            buffer.remove(it->start, it->end);
        return true;
    }

    // What typing, pasting and input methods do: the selection goes, text goes in at the
    // caret.
    void replace_selection(const QString &text)
    {
        // Each buffer call emits edited, which moves the caret, so the insert goes in at the caret
        // as the deletion left it.
        Change change(this);
        delete_selection();
        anchor.reset();
        if (!text.isEmpty())
            buffer.insert(cursor, text);
        // Typing ends any vertical run, so the next up or down move takes the caret's x again.
        desired_x = -1;
        ensure_visible(cursor);
    }

    void update_primary_selection()
    {
        // Only on systems with a primary selection, such as X11, and only while something is
        // selected.
        QClipboard *clipboard = QGuiApplication::clipboard();
        if (clipboard->supportsSelection() && !selection.is_empty())
            clipboard->setText(q->selected_text(), QClipboard::Selection);
    }

    // --- caret movement

    void move_to(TextPosition p, bool extend)
    {
        // Moves the caret; with extend, the selection runs from the anchor to the new place.
        Change change(this);
        p = clamped(p);
        if (extend) {
            // Without an anchor, an existing single selection is extended from its far end when
            // the caret sits at one of its ends, and otherwise the caret becomes the anchor;
            // selection (1,2)-(1,8) with the caret at (1,8) gives anchor (1,2).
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
            // The range is ordered whichever side of the anchor p lies on.
            set_selection({std::min(fixed, p), std::max(fixed, p)});
            cursor = p;
            anchor = fixed;
            // Each extended move refreshes the primary selection.
            update_primary_selection();
        } else {
            // A plain move drops the selection and its anchor.
            clear_selection();
            cursor = p;
        }
        restart_blink();
        ensure_visible(cursor);
    }

    void restart_blink()
    {
        caret_shown = true;
        if (q->hasFocus()) {
            // The caret is on for half the flash time and off for the other half; a flash time of
            // 0 or less means no blinking.
            const int flash = QGuiApplication::styleHints()->cursorFlashTime();
            if (flash > 0)
                blink_timer.start(flash / 2, q);
            else
                blink_timer.stop();
        }
        q->viewport()->update();
    }

    TextPosition next_character(TextPosition p)
    {
        // Past the line's last column, the caret goes to the start of the next line; at the end of
        // the text it stays put.
        if (p.column < line_columns(p.line))
            return {p.line, p.column + 1};
        return p.line < buffer.line_count() ? TextPosition{p.line + 1, 0} : p;
    }

    TextPosition previous_character(TextPosition p)
    {
        if (p.column > 0)
            return {p.line, p.column - 1};
        return p.line > 1 ? TextPosition{p.line - 1, line_columns(p.line - 1)} : p;
    }

    // The word, white space run or punctuation [start, end) around a UTF-16 index.
    std::pair<int, int> word_at(int line, int index)
    {
        // The boundary finder sees at most word_window UTF-16 units on each side, so a huge line
        // is never scanned whole and a longer word is cut at the window's edge.
        const QString &text = text_of(line);
        const int from = std::max(0, index - word_window);
        const int to = std::min(int(text.size()), index + word_window);
        // An empty line gives an empty range at the index.
        if (from == to)
            return {index, index};
        QTextBoundaryFinder finder(QTextBoundaryFinder::Word,
                                   QStringView(text).mid(from, to - from).toString());
        // At the line's end, the last character is taken, so a position after the text picks the
        // word before it.
        const int at = std::min(index, to - 1) - from;
        finder.setPosition(at);
        // The start is the index itself when it is a boundary, else the boundary before it, else
        // the window's start.
        const int start =
            finder.isAtBoundary() ? at : std::max(0, int(finder.toPreviousBoundary()));
        finder.setPosition(at);
        const int next = int(finder.toNextBoundary());
        // With no boundary after it, the word runs to the window's end.
        const int end = next < 0 ? to - from : next;
        return {from + start, from + end};
    }

    TextPosition next_word(TextPosition p)
    {
        const QString &text = text_of(p.line);
        int i = to_utf16(p.line, p.column);
        // At a line's end, the step goes on to the next line, as a character step does.
        if (i >= text.size())
            return next_character(p);
        // Skip the rest of the current word or punctuation, then the white space after it.
        if (is_word_character(text[i])) {
            while (i < text.size() && is_word_character(text[i]))
                ++i;
        } else if (!text[i].isSpace()) {
            // A punctuation character is skipped on its own.
            ++i;
        }
        while (i < text.size() && text[i].isSpace())
            ++i;
        return {p.line, to_column(p.line, i)};
    }

    TextPosition previous_word(TextPosition p)
    {
        const QString &text = text_of(p.line);
        int i = to_utf16(p.line, p.column);
        if (i == 0)
            return previous_character(p);
        // White space before the caret is passed first, then a run of word characters or one other
        // character; in "foo  bar" with the caret at index 5, before "bar", the step lands at 0.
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

    int caret_x()
    {
        // The caret's x in the viewport, side margin included, the same measure position_in_row
        // takes.
        const QRect rect = q->cursor_rect(cursor);
        return rect.x();
    }

    TextPosition vertical_step(int rows)
    {
        // The first step of a vertical run fixes the x, and later steps reuse it.
        if (desired_x < 0)
            desired_x = caret_x();
        // As in the toolkit's own text controls, there is no step past the first or the
        // last row.
        RowRef r = row_of(cursor);
        // Steps across units; at the first or the last row the caret does not move.
        for (; rows > 0; --rows) {
            if (!next_row(r))
                return cursor;
        }
        for (; rows < 0; ++rows) {
            if (!previous_row(r))
                return cursor;
        }
        // The caret goes to the place in the target row nearest the kept x.
        return position_in_row(r, desired_x);
    }

    // The start or the end of the display row that holds the caret.
    TextPosition row_edge(bool end)
    {
        const Location at = locate(cursor);
        QTextLayout *l = layout(at.line, at.chunk);
        const int row_index = l->lineForTextPosition(at.index).lineNumber();
        // A negative row number leaves the caret where it is.
        if (row_index < 0)
            return cursor;
        const QTextLine row = l->lineAt(row_index);
        if (!end)
            return position_of(at.line, at.chunk, row.textStart());
        // The end of a wrapped row that is not its line's last stops before the white space the
        // row broke after, since the index at the boundary belongs to the next row; a row "hello "
        // ends at index 5.
        int index = row.textStart() + row.textLength();
        const bool last_row_of_line =
            row_index + 1 == l->lineCount() && at.chunk + 1 == chunk_count(at.line);
        if (!last_row_of_line && index > row.textStart() &&
            text_of(at.line)[chunk_start(at.line, at.chunk) + index - 1].isSpace())
            --index;
        return position_of(at.line, at.chunk, index);
    }

    // Moves the caret by a viewport's height less one row, at the kept x, and scrolls by the same
    // pixels; the target row is found before the scroll, because row_at measures from the current
    // top.
    void page_step(int direction, bool extend)
    {
        // The top row's height is kept as overlap between pages, and the step is at least one
        // pixel.
        const int height = std::max(1, q->viewport()->height() - row_height(top));
        const QRect caret = q->cursor_rect(cursor);
        const int x = desired_x >= 0 ? desired_x : caret.x();
        const RowRef target_row = row_at(caret.center().y() + direction * height).first;
        const TextPosition target = position_in_row(target_row, x);
        scroll_pixels(direction * height);
        move_to(target, extend);
        // Kept, so the vertical steps that follow use the same x.
        desired_x = x;
    }
};

TextArea::TextArea(QWidget *parent) : QAbstractScrollArea(parent), d(new Private(this))
{
    // The accessibility factory is installed once, when the first text area is made.
    static const bool accessible_installed = [] {
        QAccessible::installFactory(&TextAreaAccessible::create);
        return true;
    }();
    Q_UNUSED(accessible_installed);
    // Click focus only: with tab focus, activating the window would hand the keyboard
    // focus to the text, and the editor starts with no widget focused.
    setFocusPolicy(Qt::ClickFocus);
    // Without this attribute the widget gets no input method events.
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    // Painting fills the whole exposed area itself, so Qt need not clear it first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // Rows wrap at the viewport's width, so there is no horizontal scrolling.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Every buffer change, whichever method makes it, reaches on_edit through this signal.
    connect(&d->buffer, &TextBuffer::edited, this,
            [this](const TextEdit &edit) { d->on_edit(edit); });
    // Sets the scrollbar for the text the buffer starts with.
    d->sync_scrollbar();
}

TextArea::~TextArea()
{
    delete d;
}

TextBuffer &TextArea::buffer()
{
    return d->buffer;
}

const TextBuffer &TextArea::buffer() const
{
    return d->buffer;
}

TextPosition TextArea::cursor_position() const
{
    return d->cursor;
}

void TextArea::set_cursor_position(TextPosition position)
{
    // The change signals once and refreshes the preedit layout; the selection is kept, and only
    // its anchor is dropped.
    Private::Change change(d);
    d->anchor.reset();
    d->cursor = d->clamped(position);
    d->desired_x = -1;
    d->restart_blink();
}

void TextArea::ensure_visible(TextPosition position)
{
    d->ensure_visible(position);
}

QList<TextRange> TextArea::selection_ranges() const
{
    const auto &ranges = d->selection.ranges();
    return QList<TextRange>(ranges.begin(), ranges.end());
}

bool TextArea::has_selection() const
{
    return !d->selection.is_empty();
}

void TextArea::remove_selection(TextPosition start, TextPosition end)
{
    Private::Change change(d);
    // The version goes up whenever something was selected before, whether or not the removed range
    // touched it.
    const int before = d->selection.size();
    d->selection.remove({d->clamped_end(start), d->clamped_end(end)});
    d->anchor.reset();
    if (before > 0)
        ++d->selection_version;
}

void TextArea::add_selection(TextPosition start, TextPosition end)
{
    Private::Change change(d);
    const TextRange range{d->clamped_end(start), d->clamped_end(end)};
    // A range that is empty after clamping adds nothing and signals nothing.
    if (range.is_empty())
        return;
    d->selection.add(range);
    d->anchor.reset();
    ++d->selection_version;
}

void TextArea::clear_selection()
{
    Private::Change change(d);
    d->clear_selection();
}

// The selected ranges joined by line feeds, in the set's order.
QString TextArea::selected_text() const
{
    QString text;
    bool first = true;
    for (const TextRange &range : d->selection.ranges()) {
        if (!first)
            text.append(QLatin1Char('\n'));
        text.append(d->buffer.text(range));
        first = false;
    }
    return text;
}

void TextArea::set_highlight_color(const QColor &color)
{
    d->highlight_color = color;
    viewport()->update();
}

QColor TextArea::highlight_color() const
{
    return d->highlight_color;
}

void TextArea::add_highlight(TextPosition start, TextPosition end)
{
    d->highlight.add({d->clamped_end(start), d->clamped_end(end)});
    viewport()->update();
}

void TextArea::remove_highlight(TextPosition start, TextPosition end)
{
    d->highlight.remove({d->clamped_end(start), d->clamped_end(end)});
    viewport()->update();
}

QList<TextRange> TextArea::highlight_ranges() const
{
    const auto &ranges = d->highlight.ranges();
    return QList<TextRange>(ranges.begin(), ranges.end());
}

void TextArea::set_cursor_color(const QColor &color)
{
    d->cursor_color = color;
    viewport()->update();
}

void TextArea::set_text_color(const QColor &color)
{
    d->text_color = color;
    // The cached images were drawn in the old colour.
    d->images.clear();
    viewport()->update();
}

void TextArea::set_background_color(const QColor &color)
{
    d->background_color = color;
    // The cached images were filled with the old background.
    d->images.clear();
    viewport()->update();
}

void TextArea::copy()
{
    if (has_selection())
        QGuiApplication::clipboard()->setText(selected_text());
}

void TextArea::cut()
{
    if (!has_selection())
        return;
    // One Change around the copy and the deletion, so the text and selection signals come once.
    Private::Change change(d);
    copy();
    d->delete_selection();
    d->ensure_visible(d->cursor);
}

void TextArea::paste()
{
    // An empty clipboard leaves the text and the selection alone.
    const QString text = QGuiApplication::clipboard()->text();
    if (!text.isEmpty())
        d->replace_selection(text);
}

void TextArea::insert_text(TextPosition position, const QString &text)
{
    // The buffer's edited signal moves the caret, the selection and the view, and on_edit opens
    // its own Change.
    d->buffer.insert(position, text);
}

void TextArea::delete_text(TextPosition start, TextPosition end)
{
    d->buffer.remove(start, end);
}

void TextArea::set_text(const QString &text)
{
    Private::Change change(d);
    // The layouts follow the buffer's edit, and the view goes back to the first row.
    d->buffer.set_text(text);
    d->top = {};
}

QRect TextArea::cursor_rect(TextPosition position) const
{
    // The caret's rectangle in viewport coordinates, one pixel wide and as tall as its row.
    const Location at = d->locate(position);
    QTextLayout *l = d->layout(at.line, at.chunk);
    // The layout index after the preedit shift, taken once layout() has built the chunk.
    const int index = d->layout_index(at);
    const QTextLine row = l->lineForTextPosition(index);
    const RowRef ref{d->unit_of(at.line, at.chunk), std::max(0, row.lineNumber())};
    const std::optional<int> y = d->y_of(ref);
    const int height = d->row_height(ref);
    // A row too far to walk to is placed just outside the viewport, above or below it, so callers
    // see it as out of view.
    const int top = y ? *y : (ref < d->top ? -2 * height : viewport()->height() + height);
    // Rounded so the caret falls on a whole pixel.
    const int x = row.isValid() ? qRound(row.cursorToX(index)) : 0;
    return {side_margin + x, top, 1, height};
}

TextPosition TextArea::position_at(const QPoint &viewport_point) const
{
    return d->position_in_row(d->row_at(viewport_point.y()).first, viewport_point.x());
}

bool TextArea::event(QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Tab without Control goes to the text instead of moving the focus.
        if (key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ControlModifier)) {
            keyPressEvent(key);
            return true;
        }
    } else if (event->type() == QEvent::ShortcutOverride) {
        // The standard editing keys belong to the text, not to window shortcuts.
        auto *key = static_cast<QKeyEvent *>(event);
        // Accepting the override makes Qt deliver the key as a KeyPress instead of running a
        // shortcut.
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

void TextArea::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const QPalette &pal = palette();
    // Colours that were not set fall back to the palette.
    const QColor background =
        d->background_color.isValid() ? d->background_color : pal.color(QPalette::Base);
    painter.fillRect(event->rect(), background);
    const QColor foreground = d->text_color.isValid() ? d->text_color : pal.color(QPalette::Text);
    painter.setPen(foreground);

    // The selection uses the palette's active or inactive highlight colours, following focus.
    const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
    QTextCharFormat selected;
    selected.setBackground(pal.color(group, QPalette::Highlight));
    selected.setForeground(pal.color(group, QPalette::HighlightedText));
    QTextCharFormat highlighted;
    highlighted.setBackground(d->highlight_color);
    QTextCharFormat preedit_format;
    preedit_format.setFontUnderline(true);

    // The caret's chunk and index, used below for the preedit and the caret.
    const Location caret = d->locate(d->cursor);
    const int height = viewport()->height();
    int unit = d->top.unit;
    QTextLayout *first = d->unit_layout(unit);
    // The first unit is drawn raised by the top row's y, so the top row starts at viewport y 0.
    int y = first->lineCount() > d->top.row ? -qRound(first->lineAt(d->top.row).y()) : 0;
    // Units are drawn until the viewport is full or the text ends.
    for (; unit < d->unit_count() && y < height; ++unit) {
        const auto [line, chunk] = d->line_of_unit(unit);
        QTextLayout *l = d->layout(line, chunk);
        const int from = d->chunk_start(line, chunk);
        const int to = d->chunk_end(line, chunk);
        const bool has_preedit = d->preedit_layout == std::pair{line, chunk};
        // Preedit text in this layout starts at the caret's index.
        const int preedit_at = has_preedit ? caret.index : 0;
        // A range end on an earlier line maps to 0 and one on a later line to the chunk's length;
        // indices at or after the preedit shift past it.
        auto to_layout = [&](TextPosition p) {
            if (p.line != line)
                return p.line < line ? 0 : to - from;
            const int index = std::clamp(d->to_utf16(line, p.column), from, to) - from;
            return has_preedit && index >= preedit_at ? index + int(d->preedit.size()) : index;
        };
        // The chunk's shown columns, widened by one column past its end.
        const TextRange shown{{line, d->to_column(line, from)}, {line, d->to_column(line, to) + 1}};
        QList<QTextLayout::FormatRange> formats;
        auto add_ranges = [&](const RangeSet &set, const QTextCharFormat &format) {
            const auto [i, j] = set.overlapping(shown);
            for (int k = i; k < j; ++k) {
                const TextRange &r = set.ranges()[size_t(k)];
                const int s = to_layout(r.start);
                const int e = to_layout(r.end);
                if (s < e)
                    formats.append({s, e - s, format});
            }
        };
        add_ranges(d->highlight, highlighted);
        add_ranges(d->selection, selected);
        // The preedit text is underlined.
        if (has_preedit)
            formats.append({preedit_at, int(d->preedit.size()), preedit_format});
        // The unit's height is its last row's y plus that row's height, or one font row for a
        // layout with no rows; rows at 0 and 16 with a last row of 16 give 32.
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
            // The box goes after the last row of the line's last chunk and is one space wide.
            const TextPosition line_end{line, d->to_column(line, to)};
            // The selection's colour is chosen before the highlight's.
            const RangeSet *set = d->selection.contains(line_end)   ? &d->selection
                                  : d->highlight.contains(line_end) ? &d->highlight
                                                                    : nullptr;
            if (set) {
                const QTextLine last = l->lineAt(l->lineCount() - 1);
                const int w = QFontMetrics(font()).horizontalAdvance(QLatin1Char(' '));
                painter.fillRect(
                    QRectF(side_margin + last.naturalTextWidth(), y + last.y(), w, last.height()),
                    set == &d->selection ? selected.background() : highlighted.background());
            }
        }

        // The caret is drawn only in the chunk that holds it, while the widget has focus and the
        // blink is in its on phase.
        if (d->caret_shown && hasFocus() && line == caret.line && chunk == caret.chunk) {
            // With preedit text, the caret stands at the input method's cursor inside it.
            const int index = caret.index + (has_preedit ? d->preedit_cursor : 0);
            const QTextLine row = l->lineForTextPosition(index);
            if (row.isValid()) {
                const QColor color =
                    d->cursor_color.isValid() ? d->cursor_color : pal.color(QPalette::Text);
                // Two pixels wide on high-density screens, one otherwise.
                painter.fillRect(QRectF(side_margin + row.cursorToX(index), y + row.y(),
                                        qMax(1.0, devicePixelRatioF() > 1 ? 2.0 : 1.0),
                                        row.height()),
                                 color);
            }
        }
        // The next unit starts below this one.
        y += unit_height;
    }
    // Images are kept only for the units just drawn, from the top unit to the last one painted.
    d->trim_images(d->top.unit, unit - 1);
    // Painting builds layouts too, so the cache is trimmed here as well.
    d->trim_layouts();
}

void TextArea::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A new size changes the text width, and with it the rows and the page.
    d->sync_scrollbar();
}

void TextArea::keyPressEvent(QKeyEvent *event)
{
    // One Change around the whole key, so each key press signals once.
    Private::Change change(d);
    event->accept();
    // With several selected ranges, Left and Right move by one character; with a single one, they
    // jump to its start or end.
    const bool multi = d->selection.size() > 1;
    const auto first_selected = [&] { return d->selection.ranges().front().start; };
    const auto last_selected = [&] { return d->selection.ranges().back().end; };

    if (event->matches(QKeySequence::Copy)) {
        copy();
    } else if (event->matches(QKeySequence::Cut)) {
        cut();
    } else if (event->matches(QKeySequence::Paste)) {
        paste();
    } else if (event->matches(QKeySequence::SelectAll)) {
        // The anchor goes to the text's start and the caret to the end of the last line, so a
        // Shift move extends from the start.
        d->anchor = TextPosition{1, 0};
        d->set_selection({{1, 0}, d->buffer.end_of_last_line()});
        d->cursor = d->buffer.end_of_last_line();
        d->update_primary_selection();
    } else if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) {
        // No undo history is kept.
    } else if (event->matches(QKeySequence::MoveToNextChar)) {
        d->desired_x = -1;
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
        d->replace_selection(QStringLiteral("\n"));
    } else if (event->key() == Qt::Key_Backspace && !(event->modifiers() & ~Qt::ShiftModifier)) {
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
        // Control and Control+Shift chords are never typed as text.
        const bool control_chord =
            mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier);
        const bool printable =
            !text.isEmpty() && !control_chord && std::all_of(text.begin(), text.end(), [](QChar c) {
                // Surrogates pass, so characters outside the basic plane, which arrive as two
                // halves, are typed.
                return c.isPrint() || c.isSurrogate() || c == u'\t';
            });
        if (printable)
            d->replace_selection(text);
        else
            event->ignore();
    }
    // Any handled key shows the caret and restarts its blink.
    if (event->isAccepted())
        d->restart_blink();
}

void TextArea::mousePressEvent(QMouseEvent *event)
{
    Private::Change change(d);
    const TextPosition p = position_at(event->position().toPoint());
    // A middle click pastes the primary selection at the point, where the system has one.
    if (event->button() == Qt::MiddleButton) {
        QClipboard *clipboard = QGuiApplication::clipboard();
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
    // A press within the double-click interval after a double click, and within the drag distance
    // of it, selects the whole line.
    const bool triple = d->since_double_click.isValid() &&
                        d->since_double_click.elapsed() <
                            QGuiApplication::styleHints()->mouseDoubleClickInterval() &&
                        (event->position().toPoint() - d->double_click_point).manhattanLength() <=
                            QGuiApplication::styleHints()->startDragDistance();
    // Invalidated so that a fourth press starts over with character selection.
    d->since_double_click.invalidate();
    d->dragging = true;
    d->drag_point = event->position().toPoint();
    if (triple) {
        d->drag_unit = Private::DragUnit::line;
        // The line together with its line feed, or up to its end on the last line.
        const TextPosition end = p.line < d->buffer.line_count()
                                     ? TextPosition{p.line + 1, 0}
                                     : TextPosition{p.line, d->line_columns(p.line)};
        d->drag_origin = {{p.line, 0}, end};
        d->move_to(d->drag_origin.start, false);
        d->move_to(end, true);
        return;
    }
    d->drag_unit = Private::DragUnit::character;
    d->drag_origin = {p, p};
    // Shift extends from the anchor or from the selection's end.
    d->move_to(p, event->modifiers() & Qt::ShiftModifier);
}

void TextArea::mouseMoveEvent(QMouseEvent *event)
{
    // Only a drag begun by a left press moves the selection.
    if (!d->dragging || !(event->buttons() & Qt::LeftButton))
        return;
    d->drag_point = event->position().toPoint();
    const int y = d->drag_point.y();
    // With the pointer above or below the viewport, the auto-scroll timer runs; inside it, the
    // timer stops.
    if (y < 0 || y >= viewport()->height()) {
        if (!d->scroll_timer.isActive())
            d->scroll_timer.start(auto_scroll_interval_ms, this);
    } else {
        d->scroll_timer.stop();
    }
    Private::Change change(d);
    // The point is kept within the viewport's rows before it is turned into a position.
    const QPoint clamped(d->drag_point.x(),
                         std::clamp(y, 0, std::max(0, viewport()->height() - 1)));
    TextPosition p = position_at(clamped);
    if (d->drag_unit == Private::DragUnit::character) {
        d->move_to(p, true);
        return;
    }
    // Word and line drags grow by whole words or lines and keep the unit first clicked selected.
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
    // Dragging before the origin selects from the origin's end back to the unit's start; otherwise
    // it selects from the origin's start to whichever end lies farther.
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
        // The finished selection goes to the primary selection.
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
    d->drag_origin = {{p.line, d->to_column(p.line, s)}, {p.line, d->to_column(p.line, e)}};
    d->drag_unit = Private::DragUnit::word;
    d->dragging = true;
    d->desired_x = -1;
    d->move_to(d->drag_origin.start, false);
    d->move_to(d->drag_origin.end, true);
    // Times the window for a triple click.
    d->since_double_click.start();
    d->double_click_point = event->position().toPoint();
}

void TextArea::wheelEvent(QWheelEvent *event)
{
    const QPoint pixels = event->pixelDelta();
    if (!pixels.isNull()) {
        // Pixel deltas, from touchpads, scroll by pixels; wheel notches scroll wheelScrollLines
        // rows per 120 eighths of a degree, so one notch with three lines scrolls three rows.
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
    // The caret is not painted without focus, and the repaint removes it.
    d->blink_timer.stop();
    viewport()->update();
}

void TextArea::inputMethodEvent(QInputMethodEvent *event)
{
    Private::Change change(d);
    // Any commit, any replacement or any change of the preedit text deletes the selection first.
    const bool input = !event->commitString().isEmpty() || event->replacementLength() > 0 ||
                       event->preeditString() != d->preedit;
    if (input)
        d->delete_selection();
    if (event->replacementLength() > 0) {
        // The replaced text is measured from the caret with buffer.advanced.
        const TextPosition from = d->buffer.advanced(d->cursor, event->replacementStart());
        d->buffer.remove(from, d->buffer.advanced(from, event->replacementLength()));
    }
    if (!event->commitString().isEmpty())
        d->buffer.insert(d->cursor, event->commitString());
    // Called before the preedit changes, to drop the layout that shows the old text, and again
    // after it, so the caret's chunk is built with the new text.
    d->refresh_preedit_layout();
    d->preedit = event->preeditString();
    // The input method's cursor defaults to the end of the preedit; a Cursor attribute places it,
    // clamped to the preedit's length.
    d->preedit_cursor = int(d->preedit.size());
    for (const QInputMethodEvent::Attribute &a : event->attributes()) {
        if (a.type == QInputMethodEvent::Cursor)
            d->preedit_cursor = std::clamp(a.start, 0, int(d->preedit.size()));
    }
    d->refresh_preedit_layout();
    d->desired_x = -1;
    d->ensure_visible(d->cursor);
    viewport()->update();
    event->accept();
}

QVariant TextArea::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // Positions and text are given within the caret's chunk rather than the whole line, so a huge
    // line is never handed over whole.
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
        // An anchor on another line counts as no selection: the anchor is reported at the caret.
        if (!d->anchor || d->anchor->line != at.line)
            return at.index;
        // The anchor is clamped into the caret's chunk.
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
        // With several ranges selected, no selected text is reported.
        return d->selection.size() == 1 ? selected_text() : QString();
    case Qt::ImMaximumTextLength:
        return QVariant();
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

void TextArea::scrollContentsBy(int, int)
{
    // Value changes made by sync_scrollbar itself are ignored.
    if (d->syncing_scrollbar)
        return;
    const int value = verticalScrollBar()->value();
    if (value != d->top.unit) {
        // The end of the range shows the end of the text, even inside a line or chunk
        // taller than the view.
        d->top = value >= verticalScrollBar()->maximum() ? d->last_top() : RowRef{value, 0};
        viewport()->update();
    }
}

void TextArea::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    // A new palette can change the default colours the images were drawn in.
    if (event->type() == QEvent::PaletteChange)
        d->images.clear();
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // A new font or style changes the rows, so every layout and image goes.
        d->forget_layouts();
        d->sync_scrollbar();
        viewport()->update();
    }
}

void TextArea::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == d->blink_timer.timerId()) {
        d->caret_shown = !d->caret_shown;
        // Repaints only around the caret, one pixel to its left and two to its right.
        viewport()->update(cursor_rect(d->cursor).adjusted(-1, 0, 2, 0));
    } else if (event->timerId() == d->scroll_timer.timerId()) {
        const int y = d->drag_point.y();
        // The farther the pointer is past an edge, the more rows each tick scrolls, one more per
        // 20 pixels; 45 pixels above scrolls 3 rows up.
        if (y < 0)
            d->scroll_rows(-1 - (-y) / 20);
        else if (y >= viewport()->height())
            d->scroll_rows(1 + (y - viewport()->height()) / 20);
        // The selection then follows to the position under the clamped pointer, as in a drag move.
        Private::Change change(d);
        const QPoint clamped(d->drag_point.x(),
                             std::clamp(y, 0, std::max(0, viewport()->height() - 1)));
        d->move_to(position_at(clamped), true);
    } else {
        QAbstractScrollArea::timerEvent(event);
    }
}
