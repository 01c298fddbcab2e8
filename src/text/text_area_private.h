#pragma once

// The inner state of TextArea, shared by the files that define its operations:
// text_area.cpp (the public interface) and text_area_events.cpp (painting and input).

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

namespace text_area_detail {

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
    friend auto operator<=>(const RowRef &, const RowRef &) = default;
};

// A place as the layouts see it.
struct Location
{
    int line = 1;
    int chunk = 0;
    int index = 0;  // UTF-16 index inside the chunk
};

inline bool is_word_character(QChar c)
{
    return c.isLetterOrNumber() || c.isMark() || c == QLatin1Char('_');
}

}  // namespace text_area_detail

using namespace text_area_detail;

struct TextArea::Private
{
    explicit Private(TextArea *area) : q(area) {}

    TextArea *q;
    TextBuffer buffer;
    TextPosition cursor;
    // The fixed end of a selection made with the keyboard or the mouse.
    std::optional<TextPosition> anchor;
    RangeSet selection;
    RangeSet highlight;
    QColor highlight_color = QColor(0xcd, 0xe8, 0xff);
    QColor cursor_color;
    QColor text_color;
    QColor background_color;

    ScrollUnits units;

    std::map<std::pair<int, int>, std::unique_ptr<QTextLayout>> layouts;
    // The drawn text of the plain units in view (no selection, highlight or preedit):
    // copying an image is much cheaper than drawing the glyphs again on every repaint.
    std::map<std::pair<int, int>, QPixmap> images;
    int layout_width = -1;
    std::optional<std::pair<int, int>> preedit_layout;

    RowRef top;
    bool syncing_scrollbar = false;

    QBasicTimer blink_timer;
    bool caret_shown = true;
    int desired_x = -1;

    enum class DragUnit { character, word, line };
    DragUnit drag_unit = DragUnit::character;
    bool dragging = false;
    TextRange drag_origin;
    QPoint drag_point;
    QBasicTimer scroll_timer;
    QElapsedTimer since_double_click;
    QPoint double_click_point;

    QString preedit;
    int preedit_cursor = 0;

    LineColumns columns;

    int change_depth = 0;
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
        const int line = edit.start.line;
        if (columns.holds(line) && edit.removed_end.line == line &&
            edit.inserted_end.line == line && buffer.line_has_surrogates(line))
            columns.follow(text_of(line), edit.start.column);
        else
            columns.forget();
    }

    int line_columns(int line)
    {
        if (!buffer.line_has_surrogates(line))
            return int(text_of(line).size());
        count_columns(line);
        return columns.columns();
    }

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
        return p.line > buffer.line_count() ? buffer.end_of_text() : clamped(p);
    }

    // --- scroll units

    int chunk_count(int line) const { return line_chunk_count(text_of(line).size()); }

    int chunk_start(int line, int chunk) const { return line_chunk_start(text_of(line), chunk); }

    int chunk_end(int line, int chunk) const
    {
        return chunk + 1 >= chunk_count(line) ? int(text_of(line).size())
                                              : chunk_start(line, chunk + 1);
    }

    int unit_count() const { return units.count(buffer.line_count()); }

    int unit_of(int line, int chunk) const { return units.unit_of(line, chunk); }

    std::pair<int, int> line_of_unit(int unit) const { return units.line_of(unit); }

    Location locate(TextPosition p)
    {
        p = clamped(p);
        const QString &text = text_of(p.line);
        const int index = to_utf16(p.line, p.column);
        const int chunk = text.size() > line_chunk_size ? line_chunk_of(text, index) : 0;
        return {p.line, chunk, index - chunk_start(p.line, chunk)};
    }

    TextPosition position_of(int line, int chunk, int index)
    {
        return {line, to_column(line, chunk_start(line, chunk) + index)};
    }

    // --- layouts

    int text_width() const { return std::max(10, q->viewport()->width() - 2 * side_margin); }

    QTextLayout *layout(int line, int chunk)
    {
        if (layout_width != text_width()) {
            forget_layouts();
            layout_width = text_width();
        }
        auto &entry = layouts[{line, chunk}];
        if (entry)
            return entry.get();
        const int from = chunk_start(line, chunk);
        const int to = chunk_end(line, chunk);
        entry = std::make_unique<QTextLayout>(
            display_text(QStringView(text_of(line)).mid(from, to - from)), q->font(),
            q->viewport());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        option.setTabStopDistance(8 * QFontMetricsF(q->font()).horizontalAdvance(QLatin1Char(' ')));
        entry->setTextOption(option);
        entry->setCacheEnabled(true);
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
            y += std::max(1, qCeil(row.height()));
        }
        entry->endLayout();
        return entry.get();
    }

    QTextLayout *unit_layout(int unit)
    {
        const auto [line, chunk] = line_of_unit(unit);
        return layout(line, chunk);
    }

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
        QPixmap &image = images[key];
        const qreal ratio = q->viewport()->devicePixelRatioF();
        if (image.isNull() || image.devicePixelRatio() != ratio) {
            image = QPixmap(QSize(q->viewport()->width(), height) * ratio);
            image.setDevicePixelRatio(ratio);
            image.fill(background);
            QPainter painter(&image);
            painter.setPen(foreground);
            l->draw(&painter, QPointF(side_margin, 0));
        }
        return image;
    }

    // Keeps images only for the units last drawn.
    void trim_images(int first_unit, int last_unit)
    {
        for (auto it = images.begin(); it != images.end();) {
            const int unit = unit_of(it->first.first, it->first.second);
            it = (unit < first_unit || unit > last_unit) ? images.erase(it) : std::next(it);
        }
    }

    // Keeps the cache small by dropping what lies far from the view.
    void trim_layouts()
    {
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

    void refresh_preedit_layout()
    {
        if (preedit_layout)
            drop_layout(*preedit_layout);
        preedit_layout.reset();
        if (!preedit.isEmpty()) {
            const Location at = locate(cursor);
            drop_layout({at.line, at.chunk});
        }
    }

    // --- rows

    int row_count(int unit) { return std::max(1, unit_layout(unit)->lineCount()); }

    int row_height(RowRef r)
    {
        QTextLayout *l = unit_layout(r.unit);
        if (r.row >= l->lineCount())
            return QFontMetrics(q->font()).height();
        return std::max(1, qCeil(l->lineAt(r.row).height()));
    }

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

    RowRef last_row() { return {unit_count() - 1, row_count(unit_count() - 1) - 1}; }

    // The highest top that still fills the viewport down to the end of the text.
    RowRef last_top()
    {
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
        if (preedit.isEmpty() || preedit_layout != std::pair{at.line, at.chunk})
            return at.index;
        const int caret = locate(cursor).index;
        if (at.index == caret)
            return at.index + preedit_cursor;
        return at.index > caret ? at.index + int(preedit.size()) : at.index;
    }

    RowRef row_of(TextPosition p)
    {
        const Location at = locate(p);
        QTextLayout *l = layout(at.line, at.chunk);
        const int index = layout_index(at);
        const int row = std::max(0, l->lineForTextPosition(index).lineNumber());
        return {unit_of(at.line, at.chunk), row};
    }

    // Viewport y of a row's top, found by walking from the top row at most about one
    // screen, so that asking about a far row does not lay out the text in between.
    std::optional<int> y_of(RowRef target)
    {
        const int limit = q->viewport()->height() + 2 * QFontMetrics(q->font()).height();
        RowRef r = top;
        int y = 0;
        if (target < top) {
            while (r != target && y > -limit) {
                if (!previous_row(r))
                    return std::nullopt;
                y -= row_height(r);
            }
            return r == target ? std::optional(y) : std::nullopt;
        }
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
        RowRef r = top;
        int row_top = 0;
        if (y < 0) {
            while (row_top > y && previous_row(r))
                row_top -= row_height(r);
            return {r, row_top};
        }
        for (int h = row_height(r); row_top + h <= y; h = row_height(r)) {
            if (!next_row(r))
                break;
            row_top += h;
        }
        return {r, row_top};
    }

    TextPosition position_in_row(RowRef r, int x)
    {
        const auto [line, chunk] = line_of_unit(r.unit);
        QTextLayout *l = layout(line, chunk);
        if (l->lineCount() == 0)
            return {line, to_column(line, chunk_start(line, chunk))};
        const QTextLine row = l->lineAt(std::min(r.row, l->lineCount() - 1));
        int index = row.xToCursor(x - side_margin);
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
        tell_input_method();
    }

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
            for (int moved = 0; moved + row_height(r) <= dy;) {
                moved += row_height(r);
                if (!next_row(r))
                    break;
            }
        } else {
            for (int moved = 0; moved < -dy && previous_row(r);)
                moved += row_height(r);
        }
        set_top(r);
    }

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
        for (int y = 0; y < q->viewport()->height();) {
            if (r.row == 0)
                ++page;
            y += row_height(r);
            if (!next_row(r))
                break;
        }
        syncing_scrollbar = true;
        bar->setRange(0, limit.unit);
        bar->setPageStep(std::max(1, page));
        bar->setSingleStep(1);
        bar->setValue(top.unit);
        syncing_scrollbar = false;
    }

    void ensure_visible(TextPosition p)
    {
        const RowRef target = row_of(p);
        if (target < top) {
            set_top(target);
            return;
        }
        const int height = q->viewport()->height();
        const std::optional<int> y = y_of(target);
        if (y && *y + row_height(target) <= height)
            return;
        RowRef r = target;
        int sum = row_height(r);
        for (RowRef before = r; previous_row(before);) {
            sum += row_height(before);
            if (sum > height)
                break;
            r = before;
        }
        set_top(r);
    }

    // --- input methods

    // Input methods place their candidate window at the caret, which they only ask for
    // when told that it moved: after every move, edit, scroll and resize.
    void tell_input_method() { q->updateMicroFocus(Qt::ImQueryInput); }

    // A click while composing keeps what was typed where it was typed, as the toolkit's
    // own text controls do: the input method commits its pending text, and whatever it
    // still keeps is no longer shown.
    void commit_preedit()
    {
        if (preedit.isEmpty())
            return;
        QGuiApplication::inputMethod()->commit();
        if (preedit.isEmpty())
            return;
        refresh_preedit_layout();
        preedit.clear();
        preedit_cursor = 0;
        q->viewport()->update();
    }

    // --- edits

    // Groups changes so that signals, the scrollbar and the repaint happen once.
    struct Change
    {
        explicit Change(Private *p)
            : d(p), cursor(p->cursor), text_version(p->text_version),
              selection_version(p->selection_version)
        {
            ++d->change_depth;
        }
        ~Change()
        {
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
        if (old_cursor != cursor)
            refresh_preedit_layout();
        if (old_text != text_version)
            sync_scrollbar();
        trim_layouts();
        q->viewport()->update();
        if (old_cursor != cursor || old_text != text_version || old_selection != selection_version)
            tell_input_method();
        if (old_text != text_version)
            Q_EMIT q->text_changed();
        if (old_selection != selection_version)
            Q_EMIT q->selection_changed();
        if (old_cursor != cursor) {
            Q_EMIT q->cursor_position_changed();
            if (QAccessible::isActive()) {
                QAccessibleTextCursorEvent event(q, TextAreaAccessible::offset_of(q, cursor));
                QAccessible::updateAccessibility(&event);
            }
        }
        if (old_selection != selection_version && QAccessible::isActive()) {
            const bool any = !selection.is_empty();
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

    void on_edit(const TextEdit &edit)
    {
        Change change(this);
        ++text_version;
        columns_follow(edit);
        // The scroll units still describe the old text here.
        const auto [top_line, top_chunk] = line_of_unit(top.unit);
        if (preedit_layout)
            drop_layout(*preedit_layout);
        preedit_layout.reset();
        units.follow(buffer, edit);
        layouts_follow(edit);
        // The view stays on the same text when lines change above it.
        if (edit.removed_end.line < top_line)
            top.unit =
                unit_of(top_line + edit.inserted_end.line - edit.removed_end.line, top_chunk);
        else if (edit.start.line < top_line)
            top = {unit_of(edit.start.line, 0), 0};
        if (top.unit >= unit_count())
            top = {unit_count() - 1, 0};
        top.row = std::min(top.row, row_count(top.unit) - 1);
        cursor = clamped(moved_by_edit(cursor, edit, Gravity::right));
        if (anchor)
            anchor = moved_by_edit(*anchor, edit, Gravity::left);
        if (selection.follow(edit))
            ++selection_version;
        highlight.follow(edit);
    }

    void set_selection(TextRange range)
    {
        if (selection.size() == 1 && selection.ranges().front() == range)
            return;
        if (selection.is_empty() && range.is_empty())
            return;
        selection.clear();
        selection.add(range);
        ++selection_version;
    }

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
        const std::vector<TextRange> ranges = selection.ranges();
        clear_selection();
        for (auto it = ranges.rbegin(); it != ranges.rend(); ++it)
            buffer.remove(it->start, it->end);
        return true;
    }

    // What typing, pasting and input methods do: the selection goes, text goes in at the
    // caret.
    void replace_selection(const QString &text)
    {
        Change change(this);
        delete_selection();
        anchor.reset();
        if (!text.isEmpty())
            buffer.insert(cursor, text);
        desired_x = -1;
        ensure_visible(cursor);
    }

    void update_primary_selection()
    {
        QClipboard *clipboard = QGuiApplication::clipboard();
        if (clipboard->supportsSelection() && !selection.is_empty())
            clipboard->setText(q->selected_text(), QClipboard::Selection);
    }

    // --- caret movement

    void move_to(TextPosition p, bool extend)
    {
        Change change(this);
        p = clamped(p);
        if (extend) {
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
            anchor = fixed;
            update_primary_selection();
        } else {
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
        const QString &text = text_of(line);
        const int from = std::max(0, index - word_window);
        const int to = std::min(int(text.size()), index + word_window);
        if (from == to)
            return {index, index};
        QTextBoundaryFinder finder(QTextBoundaryFinder::Word,
                                   QStringView(text).mid(from, to - from).toString());
        const int at = std::min(index, to - 1) - from;
        finder.setPosition(at);
        const int start =
            finder.isAtBoundary() ? at : std::max(0, int(finder.toPreviousBoundary()));
        finder.setPosition(at);
        const int next = int(finder.toNextBoundary());
        const int end = next < 0 ? to - from : next;
        return {from + start, from + end};
    }

    TextPosition next_word(TextPosition p)
    {
        const QString &text = text_of(p.line);
        int i = to_utf16(p.line, p.column);
        if (i >= text.size())
            return next_character(p);
        // Skip the rest of the current word or punctuation, then the white space after it.
        if (is_word_character(text[i])) {
            while (i < text.size() && is_word_character(text[i]))
                ++i;
        } else if (!text[i].isSpace()) {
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
        const QRect rect = q->cursor_rect(cursor);
        return rect.x();
    }

    TextPosition vertical_step(int rows)
    {
        if (desired_x < 0)
            desired_x = caret_x();
        // As in the toolkit's own text controls, there is no step past the first or the
        // last row.
        RowRef r = row_of(cursor);
        for (; rows > 0; --rows) {
            if (!next_row(r))
                return cursor;
        }
        for (; rows < 0; ++rows) {
            if (!previous_row(r))
                return cursor;
        }
        return position_in_row(r, desired_x);
    }

    TextPosition row_edge(bool end)
    {
        const Location at = locate(cursor);
        QTextLayout *l = layout(at.line, at.chunk);
        const int row_index = l->lineForTextPosition(at.index).lineNumber();
        if (row_index < 0)
            return cursor;
        const QTextLine row = l->lineAt(row_index);
        if (!end)
            return position_of(at.line, at.chunk, row.textStart());
        int index = row.textStart() + row.textLength();
        const bool last_row_of_line =
            row_index + 1 == l->lineCount() && at.chunk + 1 == chunk_count(at.line);
        if (!last_row_of_line && index > row.textStart() &&
            text_of(at.line)[chunk_start(at.line, at.chunk) + index - 1].isSpace())
            --index;
        return position_of(at.line, at.chunk, index);
    }

    void page_step(int direction, bool extend)
    {
        const int height = std::max(1, q->viewport()->height() - row_height(top));
        const QRect caret = q->cursor_rect(cursor);
        const int x = desired_x >= 0 ? desired_x : caret.x();
        const RowRef target_row = row_at(caret.center().y() + direction * height).first;
        const TextPosition target = position_in_row(target_row, x);
        scroll_pixels(direction * height);
        move_to(target, extend);
        desired_x = x;
    }
};
