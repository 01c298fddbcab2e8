/*
 * Carries out TextArea's public calls on its Private part d, which holds the buffer, caret,
 * anchor, selection and highlight ranges, colours and layout cache. set_cursor_position, the
 * selection calls, cut and set_text hold a Private::Change for their whole body. Buffer edits
 * reach d through the buffer's edited signal, connected in the constructor, so insert_text and
 * delete_text only call the buffer. Positions kept as caret, selection or highlight go through
 * caret_stop or clamped_end first.
 */
#include "text/view/text_area.h"

#include "text/buffer/line_ends.h"
#include "text/buffer/text_snapshot.h"
#include "text/view/clipboard_text.h"

#include "text/buffer/text_motion.h"
#include "text/view/text_area_private.h"
#include "text/view/text_edit_announcer.h"

#include "text/view/text_area_accessible.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QTextLayout>

TextArea::TextArea(QWidget *parent) : QAbstractScrollArea(parent), d(new Private(this))
{
    // The function-local static runs the lambda once per process, so the accessibility factory is
    // installed only by the first TextArea built.
    static const bool accessible_installed = [] {
        QAccessible::installFactory(&TextAreaAccessible::create);
        return true;
    }();
    Q_UNUSED(accessible_installed);
    // Click focus only: Tab inside the text is a character, and the window that holds the
    // area decides whether it has the focus at start.
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Before the area follows an edit: the edit's own event goes out ahead of the caret's.
    new TextEditAnnouncer(this);
    // on_edit runs for every buffer edit, including those made by insert_text, delete_text and
    // set_text straight on the buffer.
    connect(&d->buffer, &TextBuffer::edited, this,
            [this](const TextEdit &edit) { d->on_edit(edit); });
    // Sets the scroll bar from the empty or initial buffer before any edit arrives.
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
    Private::Change change(d);
    d->anchor.reset();
    // caret_stop turns the requested position into a place the caret may stand.
    d->cursor = caret_stop(d->buffer, position);
    // The next row or page move then starts from the new caret's x, not from an x kept from an
    // earlier motion.
    d->forget_remembered_x();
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
    const int before = d->selection.size();
    d->selection.remove({d->clamped_end(start), d->clamped_end(end)});
    d->anchor.reset();
    // The count is taken before the removal, so the version moves whenever there was a selection,
    // even if the removed range covered none of it.
    if (before > 0)
        ++d->selection_version;
}

void TextArea::add_selection(TextPosition start, TextPosition end)
{
    Private::Change change(d);
    const TextRange range{d->clamped_end(start), d->clamped_end(end)};
    // An empty range changes nothing: the anchor and version stay as they were.
    if (range.is_empty())
        return;
    d->selection.add(range);
    d->anchor.reset();
    ++d->selection_version;
    d->update_primary_selection_later();
}

void TextArea::select_ranges(const QList<TextRange> &ranges)
{
    Private::Change change(d);
    // Replaces the whole selection; ranges that are empty after clamping are dropped, and the
    // version moves even when none remain.
    d->selection.clear();
    for (const TextRange &range : ranges) {
        const TextRange clamped{d->clamped_end(range.start), d->clamped_end(range.end)};
        if (!clamped.is_empty())
            d->selection.add(clamped);
    }
    d->anchor.reset();
    ++d->selection_version;
    d->update_primary_selection_later();
}

void TextArea::clear_selection()
{
    Private::Change change(d);
    d->clear_selection();
}

QString TextArea::selected_text() const
{
    return TextSnapshot(d->buffer, d->selection.ranges()).joined_text();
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
    // Cached row images are dropped so the next paint draws the rows again in the new colour.
    d->layouts.forget_images();
    viewport()->update();
}

void TextArea::set_background_color(const QColor &color)
{
    d->background_color = color;
    d->layouts.forget_images();
    viewport()->update();
}

void TextArea::copy()
{
    if (has_selection())
        put_on_clipboard(selected_text());
}

void TextArea::cut()
{
    if (!has_selection())
        return;
    Private::Change change(d);
    // Copies before deleting, since delete_selection removes the text that selected_text joins.
    copy();
    d->delete_selection();
    d->ensure_visible(d->cursor);
}

void TextArea::paste()
{
    // Text put there by this area comes back unchanged; text from another program has its Windows
    // line ends turned into line feeds. An empty clipboard leaves the text alone.
    const QString text = text_from_clipboard();
    if (!text.isEmpty())
        d->replace_selection(text);
}

void TextArea::insert_text(TextPosition position, const QString &text)
{
    d->buffer.insert(position, text);
}

void TextArea::delete_text(TextPosition start, TextPosition end)
{
    d->buffer.remove(start, end);
}

void TextArea::set_text(QString text, std::optional<TextShape> known_shape)
{
    Private::Change change(d);
    d->buffer.set_text(std::move(text), known_shape);
    // The view scrolls back to the start of the new text.
    d->top = {};
}

QRect TextArea::cursor_rect(TextPosition position) const
{
    const Private::Location at = d->locate(position);
    QTextLayout *laid_out = d->layout(at.key());
    const int index = d->layout_index(at);
    const QTextLine row = laid_out->lineForTextPosition(index);
    // lineNumber() is -1 for an invalid row, so it is clamped to row 0.
    const RowRef ref{d->layouts.unit_of(at.key()), std::max(0, row.lineNumber())};
    const std::optional<int> y = d->y_of(ref);
    const int height = d->row_height(ref);
    // A row that is not shown gets a rect just off screen: two row heights above the top if it
    // comes before the first shown row, otherwise one row height below the bottom. With height 20
    // and a 300-pixel viewport, y is -40 or 320.
    const int top = y ? *y : (ref < d->top ? -2 * height : viewport()->height() + height);
    const int x = row.isValid() ? qRound(row.cursorToX(index)) : 0;
    return {LayoutCache::side_margin + x, top, 1, height};
}

TextPosition TextArea::position_at(const QPoint &viewport_point) const
{
    // Finds the row under the y coordinate first, then the position within that row nearest to x.
    return d->position_in_row(d->row_at(viewport_point.y()).first, viewport_point.x());
}
