/*
 * Builds and caches a QTextLayout and a drawn pixmap for each chunk of each line, keyed by line
 * and chunk, and maps the units of ScrollUnits to those keys and their rows. Chunk bounds come
 * from chunk_starts_, which lays out rows through row_breaks() as the layouts do. Building or
 * bounding a layout first drops everything if the text width changed; follow keeps the layouts
 * that an edit within one line left whole, to be checked when next asked for.
 */
#include "text/layout/layout_cache.h"

#include "text/buffer/text_buffer.h"
#include "text/layout/scroll_units.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QWidget>
#include <QtMath>

#include <algorithm>
#include <limits>

namespace {

// How many chunks or lines the cache keeps before it drops what is far from view.
constexpr size_t layout_cache_limit = 400;

// Drops what was built from the edited lines and renumbers the lines after them.
template <typename Cache> void keys_follow(Cache &cache, const TextEdit &edit)
{
    const int delta = edit.inserted_end.line - edit.removed_end.line;
    auto first = cache.lower_bound({edit.start.line, 0});
    auto last = cache.lower_bound({edit.removed_end.line + 1, 0});
    cache.erase(first, last);
    if (delta == 0)
        return;
    // Renumbering changes keys, so the map is rebuilt instead of edited in place.
    Cache moved;
    for (auto &[key, value] : cache)
        moved.emplace(key.line > edit.removed_end.line ? LayoutKey{key.line + delta, key.chunk}
                                                       : key,
                      std::move(value));
    cache = std::move(moved);
}

}  // namespace

LayoutCache::LayoutCache(const TextBuffer &buffer, const ScrollUnits &units, const QWidget *area,
                         QWidget *viewport)
    : buffer_(buffer), units_(units), area_(area), viewport_(viewport),
      chunk_starts_(buffer, [this](int line, int from, int end, int target) {
          // Each call builds RowBreaks anew, so chunk starts use the font and width current at
          // that moment.
          return row_breaks().starts_up_to(buffer_.line_text(line), from, end, target);
      })
{}

LayoutCache::~LayoutCache() = default;

int LayoutCache::text_width() const
{
    // Never below 10 pixels, even when the viewport is narrower than both margins.
    return std::max(10, viewport_->width() - 2 * side_margin);
}

QTextLayout *LayoutCache::layout(LayoutKey key)
{
    follow_width();
    LaidOut &entry = layouts_[key];
    if (entry.layout && entry.moved) {
        // Built before an edit elsewhere in its line: it holds while its chunk still
        // shows the same text.
        entry.moved = false;
        // Finding these bounds again lays out rows around the edit; on a mismatch the layout and
        // its pixmap are dropped and rebuilt below.
        if (entry.start != chunk_start(key.line, key.chunk) ||
            entry.end != chunk_end(key.line, key.chunk)) {
            entry.layout.reset();
            images_.erase(key);
        }
    }
    if (!entry.layout) {
        entry.start = chunk_start(key.line, key.chunk);
        entry.end = chunk_end(key.line, key.chunk);
        entry.layout = build(key, entry.start, entry.end);
    }
    return entry.layout.get();
}

std::unique_ptr<QTextLayout> LayoutCache::build(LayoutKey key, int from, int to)
{
    const RowBreaks rows = row_breaks();
    std::unique_ptr<QTextLayout> layout =
        rows.layout_of(QStringView(buffer_.line_text(key.line)).mid(from, to - from));
    // Only the last chunk built with input-method text is remembered, so drop_preedit_layout can
    // rebuild it.
    if (preedit_at_) {
        if (const std::optional<Preedit> preedit = preedit_at_(key)) {
            layout->setPreeditArea(preedit->index, preedit->text);
            preedit_key_ = key;
        }
    }
    // An empty chunk gets no rows; an empty line one, for the caret.
    if (from < to || chunk_count(key.line) == 1)
        rows.wrap(*layout);
    return layout;
}

RowBreaks LayoutCache::row_breaks() const
{
    return RowBreaks(area_->font(), text_width(), viewport_);
}

void LayoutCache::drop_preedit_layout()
{
    if (preedit_key_)
        drop(*preedit_key_);
    preedit_key_.reset();
}

void LayoutCache::drop(LayoutKey key)
{
    layouts_.erase(key);
    images_.erase(key);
}

void LayoutCache::forget()
{
    layouts_.clear();
    images_.clear();
    chunk_starts_.forget();
}

void LayoutCache::follow(const TextEdit &edit)
{
    const std::optional<LineChange> change = chunk_starts_.follow(edit);
    // The chunks of a long line that the edit left whole may still show the same text;
    // whether they do is known once the starts around the edit are found again.
    std::map<LayoutKey, LaidOut> moved;
    // Each layout of the edited line either gets bounds shifted past the edit and is set aside, or
    // loses its pixmap. Example: inserting 5 units at 50 turns a chunk from 200 to 300 into 205 to
    // 305.
    if (change) {
        auto first = layouts_.lower_bound({change->line, 0});
        auto last = layouts_.lower_bound({change->line + 1, 0});
        for (auto it = first; it != last; ++it) {
            if (const auto bounds = change->moved(it->second.start, it->second.end)) {
                it->second.start = int(bounds->first);
                it->second.end = int(bounds->second);
                it->second.moved = true;
                moved.insert(std::move(*it));
            } else {
                images_.erase(it->first);
            }
        }
        layouts_.erase(first, last);
    }
    // These pixmaps are pulled out too, so that keys_follow cannot drop them with the edited line.
    std::map<LayoutKey, QPixmap> images;
    for (const auto &[key, laid_out] : moved)
        if (auto image = images_.extract(key))
            images.insert(std::move(image));
    // An edit within one line leaves line numbers alone, so the set-aside entries merge back under
    // their own keys.
    keys_follow(layouts_, edit);
    keys_follow(images_, edit);
    layouts_.merge(moved);
    images_.merge(images);
}

void LayoutCache::follow_width()
{
    // On a width change every layout, pixmap and chunk start is dropped before the new width is
    // recorded.
    if (layout_width_ != text_width()) {
        forget();
        layout_width_ = text_width();
    }
}

qsizetype LayoutCache::buffer_line_length(int line) const
{
    return buffer_.line_text(line).size();
}

int LayoutCache::chunk_start(int line, int chunk)
{
    follow_width();
    return chunk_starts_.start(line, chunk);
}

int LayoutCache::chunk_end(int line, int chunk)
{
    follow_width();
    return chunk_starts_.end(line, chunk);
}

int LayoutCache::chunk_of(int line, int index)
{
    // A line no longer than one chunk only has chunk 0, answered without finding any starts.
    if (buffer_.line_text(line).size() <= line_chunk_size)
        return 0;
    follow_width();
    return chunk_starts_.chunk_of(line, index);
}

const QPixmap &LayoutCache::image(LayoutKey key, QTextLayout *layout, int height,
                                  const QColor &background, const QColor &foreground)
{
    QPixmap &image = images_[key];
    const qreal ratio = viewport_->devicePixelRatioF();
    // Rebuilt when missing or when the device pixel ratio changed; the size is in device pixels,
    // filled with the background before the layout is drawn at the side margin.
    if (image.isNull() || image.devicePixelRatio() != ratio) {
        image = QPixmap(QSize(viewport_->width(), height) * ratio);
        image.setDevicePixelRatio(ratio);
        image.fill(background);
        QPainter painter(&image);
        painter.setPen(foreground);
        layout->draw(&painter, QPointF(side_margin, 0));
    }
    return image;
}

void LayoutCache::trim_images(int first_unit, int last_unit)
{
    for (auto it = images_.begin(); it != images_.end();) {
        const int unit = unit_of(it->first);
        it = (unit < first_unit || unit > last_unit) ? images_.erase(it) : std::next(it);
    }
}

void LayoutCache::trim_layouts(int top_unit)
{
    // Above the limit, layouts and their pixmaps are kept only for units from 100 before top_unit
    // to 200 after it: top_unit 50 keeps units 0 to 250.
    if (layouts_.size() <= layout_cache_limit)
        return;
    const int first = std::max(0, top_unit - 100);
    const int last = top_unit + 200;
    for (auto it = layouts_.begin(); it != layouts_.end();) {
        const int unit = unit_of(it->first);
        if (unit < first || unit > last) {
            images_.erase(it->first);
            it = layouts_.erase(it);
        } else {
            ++it;
        }
    }
}

int LayoutCache::unit_count() const
{
    return units_.count(buffer_.line_count());
}

int LayoutCache::unit_of(LayoutKey key) const
{
    return units_.unit_of(key.line, key.chunk);
}

LayoutKey LayoutCache::key_of_unit(int unit) const
{
    const auto [line, chunk] = units_.line_of(unit);
    return {line, chunk};
}

int LayoutCache::row_count(int unit)
{
    return unit_layout(unit)->lineCount();
}

int LayoutCache::row_height(RowRef r)
{
    QTextLayout *layout = unit_layout(r.unit);
    // A row past the layout's rows, as in an empty chunk, gets the font's line height; real rows
    // are rounded up to whole pixels, at least 1.
    if (r.row >= layout->lineCount())
        return QFontMetrics(area_->font()).height();
    return std::max(1, qCeil(layout->lineAt(r.row).height()));
}

bool LayoutCache::next_row(RowRef &r)
{
    if (r.row + 1 < row_count(r.unit)) {
        ++r.row;
        return true;
    }
    // Units whose layout has no rows, such as empty chunks, are skipped.
    for (int unit = r.unit + 1; unit < unit_count(); ++unit) {
        if (row_count(unit) > 0) {
            r = {unit, 0};
            return true;
        }
    }
    return false;
}

bool LayoutCache::previous_row(RowRef &r)
{
    if (r.row > 0) {
        --r.row;
        return true;
    }
    for (int unit = r.unit - 1; unit >= 0; --unit) {
        if (const int rows = row_count(unit); rows > 0) {
            r = {unit, rows - 1};
            return true;
        }
    }
    return false;
}

RowRef LayoutCache::last_row()
{
    // The largest row clamps to the last unit's final row; if that unit has no rows,
    // row_at_or_after falls back to earlier units.
    return row_at_or_after({unit_count() - 1, std::numeric_limits<int>::max()});
}

RowRef LayoutCache::row_at_or_after(RowRef r)
{
    // A scrollbar set from outside may name a unit past the text.
    r.unit = std::clamp(r.unit, 0, unit_count() - 1);
    if (const int rows = row_count(r.unit); rows > 0)
        return {r.unit, std::clamp(r.row, 0, rows - 1)};
    // A unit without rows resolves to the next row after it, else the nearest before, else row 0
    // of that unit.
    RowRef shown{r.unit, 0};
    if (!next_row(shown))
        previous_row(shown);
    return shown;
}
