#pragma once

// The inner state of TextArea, shared by the files that define its operations: the caret,
// the anchor and the selection, the view's top row and scrolling, the input-method text,
// and the grouping of changes into one round of signals. Layouts live in LayoutCache and
// column conversions in ColumnMap.

#include "text/view/text_area.h"

#include "text/buffer/range_set.h"
#include "text/buffer/text_motion.h"
#include "text/layout/column_map.h"
#include "text/layout/layout_cache.h"
#include "text/layout/line_decorations.h"
#include "text/layout/scroll_units.h"
#include "text/view/key_motions.h"

#include <QBasicTimer>
#include <QColor>
#include <QElapsedTimer>
#include <QPoint>
#include <QString>
#include <QTextLayout>

#include <optional>
#include <utility>

class QPainter;

struct TextArea::Private
{
    explicit Private(TextArea *area);

    // A place as the layouts see it.
    struct Location
    {
        int line = 1;
        int chunk = 0;
        int index = 0;  // UTF-16 index inside the chunk
        LayoutKey key() const { return {line, chunk}; }
    };

    // Groups changes so that signals, the scrollbar and the repaint happen once.
    class Change
    {
    public:
        explicit Change(Private *d);
        ~Change();
        Change(const Change &) = delete;
        Change &operator=(const Change &) = delete;

    private:
        Private *d;
        TextPosition cursor;
        quint64 text_version;
        quint64 selection_version;
    };

    enum class DragUnit { character, word, line };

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
    ColumnMap columns{buffer};
    LayoutCache layouts;

    RowRef top;
    bool syncing_scrollbar = false;

    QBasicTimer blink_timer;
    bool caret_shown = true;
    // The x that Up and Down keep to across shorter rows; -1 when the next vertical move
    // takes the caret's own. Every caret move but a vertical one forgets it.
    int desired_x = -1;
    void forget_remembered_x() { desired_x = -1; }

    DragUnit drag_unit = DragUnit::character;
    bool dragging = false;
    TextRange drag_origin;
    QPoint drag_point;
    QBasicTimer scroll_timer;
    QElapsedTimer since_double_click;
    QPoint double_click_point;

    QString preedit;
    int preedit_cursor = 0;

    int change_depth = 0;
    quint64 text_version = 0;
    quint64 selection_version = 0;

    // --- columns and positions (text_area_private.cpp)
    const QString &text_of(int line) const { return buffer.line_text(line); }
    int to_utf16(int line, int column) { return columns.utf16_index(line, column); }
    int to_column(int line, int index) { return columns.column_of(line, index); }
    // The nearest position before the terminating line feed; where the caret itself may
    // stand is caret_stop's to say (text_motion.h), which also keeps it out of CR LF.
    TextPosition clamped(TextPosition p) const { return buffer.clamped_to_last_line(p); }
    // Clamps a range end, which may stand after the terminating line feed.
    TextPosition clamped_end(TextPosition p) const;
    int chunk_count(int line) const { return layouts.chunk_count(line); }
    int chunk_start(int line, int chunk) { return layouts.chunk_start(line, chunk); }
    int chunk_end(int line, int chunk) { return layouts.chunk_end(line, chunk); }
    Location locate(TextPosition p);
    TextPosition position_of(int line, int chunk, int index);

    // --- rows and scrolling (text_area_rows.cpp)
    QTextLayout *layout(LayoutKey key) { return layouts.layout(key); }
    int row_height(RowRef r) { return layouts.row_height(r); }
    // The highest top that still fills the viewport down to the end of the text.
    RowRef last_top();
    // The index in a chunk's layout: preedit text shown at the caret shifts what follows.
    // Call after layout() for the chunk.
    int layout_index(const Location &at);
    RowRef row_of(TextPosition p);
    // Viewport y of a row's top, found by walking from the top row at most about one
    // screen, so that asking about a far row does not lay out the text in between.
    std::optional<int> y_of(RowRef target);
    // The row at a viewport y and that row's top.
    std::pair<RowRef, int> row_at(int y);
    // The caret place nearest to x in a row; with CursorOnCharacter, the start of the
    // character under x instead, as double-click wants it.
    TextPosition
    position_in_row(RowRef r, int x,
                    QTextLine::CursorPosition mode = QTextLine::CursorBetweenCharacters);
    // The start of the character under a viewport point (a click on the right half of a
    // word's last letter is on that word); past a row's end, the row's end.
    TextPosition character_at(QPoint point);
    void set_top(RowRef r);
    void scroll_rows(int n);
    void scroll_pixels(int dy);
    void sync_scrollbar();
    void ensure_visible(TextPosition p);

    // --- edits and the selection (text_area_private.cpp)
    void finish_change(TextPosition old_cursor, quint64 old_text, quint64 old_selection);
    void notify_accessibility(bool cursor_moved, bool selection_changed);
    void on_edit(const TextEdit &edit);
    // Where the preedit text shows: in the caret's layout, at the caret.
    std::optional<LayoutCache::Preedit> preedit_at(LayoutKey key);
    void refresh_preedit_layout();
    void set_selection(TextRange range);
    void clear_selection();
    // Deletes every selected range; the caret follows the text.
    bool delete_selection();
    // What every deletion key does: the selection goes, or else the text between the caret
    // and the place the target gives for it.
    void delete_by(MotionFunction target);
    // What typing, pasting and input methods do: the selection goes, text goes in at the
    // caret.
    void replace_selection(const QString &text);
    // What Return does: the selection goes, and a line break of the caret line's own kind
    // goes in at the caret.
    void insert_line_break();
    void update_primary_selection();
    // Once the current event is handled: a selection added range by range (the trimmed
    // select-all adds one per line) is joined into text once, not once per range.
    void update_primary_selection_later();
    bool primary_selection_pending = false;

    // --- input methods (text_area_private.cpp)
    // Input methods place their candidate window at the caret, which they only ask for
    // when told that it moved: after every move, edit, scroll and resize.
    void tell_input_method();
    // A click while composing keeps what was typed where it was typed, as the toolkit's
    // own text controls do: the input method commits its pending text, and whatever it
    // still keeps is no longer shown.
    void commit_preedit();

    // --- painting (text_area_painting.cpp)
    // The colours of one paint, from the set colours or else the palette.
    struct PaintStyle
    {
        QColor background;
        QColor foreground;
        QColor caret;
        DecorationStyle decorations;
    };
    PaintStyle paint_style() const;
    LayoutSpan span_of(LayoutKey key, const Location &caret);
    // Height of a unit's layout: its rows, or one empty row.
    int layout_height(int unit, QTextLayout *laid_out);
    // Draws a layout's text with its decorations, from a kept image when it has none.
    void draw_layout(QPainter &painter, LayoutKey key, QTextLayout *laid_out, int y, int height,
                     const LineDecorations &decorations, const PaintStyle &style);
    void draw_line_end_box(QPainter &painter, QTextLayout *laid_out, int y, const QBrush &brush);
    void draw_caret(QPainter &painter, QTextLayout *laid_out, int y, const Location &caret,
                    const PaintStyle &style);

    // --- caret movement (text_area_caret.cpp)
    void move_to(TextPosition p, bool extend);
    // What a movement key does: the one place that forgets the remembered x and ends or
    // extends the selection.
    void move_by(KeyMotion key);
    TextPosition target_of(KeyMotion key);
    void restart_blink();
    int caret_x();
    // The place one or more rows down (positive) or up, at the remembered x; nothing when
    // there is no such row.
    std::optional<TextPosition> vertical_step(int rows);
    TextPosition row_edge(bool end);
    void page_step(int direction, bool extend);
};
