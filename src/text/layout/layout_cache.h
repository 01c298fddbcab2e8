#pragma once

#include "text/buffer/line_chunks.h"
#include "text/buffer/text_position.h"
#include "text/layout/chunk_starts.h"
#include "text/layout/row_breaks.h"

#include <QPixmap>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QColor;
class QTextLayout;
class QWidget;
class ScrollUnits;
class TextBuffer;

// Which layout: chunk `chunk` of line `line`; a line that is not long has only chunk 0.
struct LayoutKey
{
    int line = 1;
    int chunk = 0;
    friend auto operator<=>(const LayoutKey &, const LayoutKey &) = default;
};

// A display row: row `row` of the layout of scroll unit `unit`. A scroll unit is a line,
// or one chunk of a long line.
struct RowRef
{
    int unit = 0;
    int row = 0;
    friend auto operator<=>(const RowRef &, const RowRef &) = default;
};

// The laid-out text of the editing area: owns one QTextLayout per line or chunk near the
// view and the drawn images of the plain ones, builds them on demand, drops what an edit
// makes stale and renumbers the rest, trims what lies far from the view, and walks display
// rows from unit to unit.
class LayoutCache
{
public:
    // Space between the viewport's left and right edges and the text, room for the caret.
    static constexpr int side_margin = 2;

    // Input-method text shown inside a layout at a UTF-16 index of its chunk.
    struct Preedit
    {
        int index = 0;
        QString text;
    };
    // Where the preedit text goes, asked when a layout is built.
    using PreeditAt = std::function<std::optional<Preedit>(LayoutKey)>;

    // The area gives the font; the viewport the width and the device layouts are made for.
    LayoutCache(const TextBuffer &buffer, const ScrollUnits &units, const QWidget *area,
                QWidget *viewport);
    ~LayoutCache();
    LayoutCache(const LayoutCache &) = delete;
    LayoutCache &operator=(const LayoutCache &) = delete;

    void set_preedit_source(PreeditAt preedit_at) { preedit_at_ = std::move(preedit_at); }

    QTextLayout *layout(LayoutKey key);
    QTextLayout *unit_layout(int unit) { return layout(key_of_unit(unit)); }
    // The layout built with preedit text in it, if any.
    std::optional<LayoutKey> preedit_key() const { return preedit_key_; }
    // Drops the layout that shows preedit text, so that it is built again.
    void drop_preedit_layout();

    void drop(LayoutKey key);
    void forget();
    void forget_images() { images_.clear(); }
    // Drops what was built from the edited lines and renumbers the lines after them.
    void follow(const TextEdit &edit);

    // The drawn text of a plain layout (no selection, highlight or preedit), made on first
    // use: copying an image is much cheaper than drawing the glyphs again on every repaint.
    const QPixmap &image(LayoutKey key, QTextLayout *layout, int height, const QColor &background,
                         const QColor &foreground);
    // Keeps images only for the units last drawn.
    void trim_images(int first_unit, int last_unit);
    // Keeps the cache small by dropping what lies far from the top unit of the view.
    void trim_layouts(int top_unit);

    // Width the text wraps at.
    int text_width() const;

    // The UTF-16 range of a line that a chunk's layout shows, and the chunk showing an
    // index; they follow the rows, so they hold for the current width and font.
    int chunk_count(int line) const { return line_chunk_count(buffer_line_length(line)); }
    int chunk_start(int line, int chunk);
    int chunk_end(int line, int chunk);
    int chunk_of(int line, int index);

    // Scroll units and display rows. An empty chunk of a long line (its text lies in a row
    // that a later chunk starts) has no rows, and the walks pass over it.
    int unit_count() const;
    int unit_of(LayoutKey key) const;
    LayoutKey key_of_unit(int unit) const;
    int row_count(int unit);
    int row_height(RowRef r);
    bool next_row(RowRef &r);
    bool previous_row(RowRef &r);
    RowRef last_row();
    // The row r, or where its unit has no rows, the first row after it (the last before it
    // at the end).
    RowRef row_at_or_after(RowRef r);

private:
    const TextBuffer &buffer_;
    const ScrollUnits &units_;
    const QWidget *area_;
    QWidget *viewport_;
    PreeditAt preedit_at_;

    // A layout and the UTF-16 range of its line that it shows.
    struct LaidOut
    {
        std::unique_ptr<QTextLayout> layout;
        int start = 0;
        int end = 0;
        bool moved = false;  // by an edit of its line, not yet checked against its chunk
    };
    std::map<LayoutKey, LaidOut> layouts_;
    std::map<LayoutKey, QPixmap> images_;
    int layout_width_ = -1;
    std::optional<LayoutKey> preedit_key_;

    ChunkStarts chunk_starts_;

    qsizetype buffer_line_length(int line) const;
    // Drops everything laid out for another width.
    void follow_width();
    std::unique_ptr<QTextLayout> build(LayoutKey key, int from, int to);
    // Rows at the area's font and the text width.
    RowBreaks row_breaks() const;
};
