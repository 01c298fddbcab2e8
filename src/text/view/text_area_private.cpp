/*
 * Keeps the view's state in step with the text buffer and turns changes into one round of updates.
 * Each Change object raises change_depth and saves the caret and the text and selection version
 * counters; when the outermost one is destroyed, finish_change compares them with the current
 * values. It then refreshes the preedit layout, syncs the scrollbar, trims layouts, repaints,
 * tells the input method, and emits the text, selection and cursor signals in that order, followed
 * by accessibility events. on_edit carries the columns, scroll units, layouts, top row, caret,
 * anchor, selection and highlight across one TextEdit.
 */
#include "text/view/text_area_private.h"

#include "text/view/clipboard_text.h"

#include "text/buffer/line_ends.h"
#include "text/buffer/text_motion.h"
#include "text/buffer/text_snapshot.h"
#include "text/view/text_area_accessible.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QScrollBar>

#include <algorithm>

// buffer and units are declared before layouts, so both exist when layouts is built from them.
TextArea::Private::Private(TextArea *area) : q(area), layouts(buffer, units, area, area->viewport())
{
    // The layout cache asks this for each key it lays out; only the caret's chunk gets the preedit
    // text.
    layouts.set_preedit_source([this](LayoutKey key) { return preedit_at(key); });
}

// --- columns and positions

TextPosition TextArea::Private::clamped_end(TextPosition p) const
{
    // A position past the last line is taken as the end of the text rather than clamped to the
    // last line.
    return p.line > buffer.line_count() ? buffer.end_of_text() : clamped(p);
}

TextArea::Private::Location TextArea::Private::locate(TextPosition p)
{
    p = clamped(p);
    // Converts a column to a UTF-16 index, finds the chunk holding it, and makes the index
    // relative to that chunk. If chunk 1 started at 100, index 130 would become chunk 1, index 30.
    const int index = to_utf16(p.line, p.column);
    const int chunk = layouts.chunk_of(p.line, index);
    return {p.line, chunk, index - chunk_start(p.line, chunk)};
}

TextPosition TextArea::Private::position_of(int line, int chunk, int index)
{
    // The inverse of locate: a chunk-relative index goes back to a column in the line.
    return {line, to_column(line, chunk_start(line, chunk) + index)};
}

// --- edits and the selection

TextArea::Private::Change::Change(Private *p)
    : d(p), cursor(p->cursor), text_version(p->text_version),
      selection_version(p->selection_version)
{
    // Nested Change objects only raise the depth; the outermost one's saved values are the ones
    // compared.
    ++d->change_depth;
}

TextArea::Private::Change::~Change()
{
    // Only the last Change to end reports, so a group of edits gives one repaint and one round of
    // signals.
    if (--d->change_depth == 0)
        d->finish_change(cursor, text_version, selection_version);
}

void TextArea::Private::finish_change(TextPosition old_cursor, quint64 old_text,
                                      quint64 old_selection)
{
    const bool cursor_moved = old_cursor != cursor;
    const bool text_changed = old_text != text_version;
    const bool selection_changed = old_selection != selection_version;
    // Preedit text shows at the caret, so a moved caret needs its old and new chunks laid out
    // again.
    if (cursor_moved)
        refresh_preedit_layout();
    if (text_changed)
        sync_scrollbar();
    layouts.trim_layouts(top.unit);
    q->viewport()->update();
    // The input method is told about any change to the caret, the text or the selection.
    if (cursor_moved || text_changed || selection_changed)
        tell_input_method();
    if (text_changed)
        Q_EMIT q->text_changed();
    if (selection_changed)
        Q_EMIT q->selection_changed();
    if (cursor_moved)
        Q_EMIT q->cursor_position_changed();
    // Each edit has told its own text event already (TextEditAnnouncer), ahead of these.
    if (QAccessible::isActive())
        notify_accessibility(cursor_moved, selection_changed);
}

// Accessibility hears of only the first selected range; an empty selection is reported as -1, -1.
void TextArea::Private::notify_accessibility(bool cursor_moved, bool selection_changed)
{
    if (cursor_moved) {
        QAccessibleTextCursorEvent event(q, TextAreaAccessible::offset_of(q, cursor));
        QAccessible::updateAccessibility(&event);
    }
    if (selection_changed) {
        const bool any = !selection.is_empty();
        const TextRange first = any ? selection.ranges().front() : TextRange{};
        QAccessibleTextSelectionEvent event(
            q, any ? TextAreaAccessible::offset_of(q, first.start) : -1,
            any ? TextAreaAccessible::offset_of(q, first.end) : -1);
        QAccessible::updateAccessibility(&event);
    }
}

void TextArea::Private::on_edit(const TextEdit &edit)
{
    Change change(this);
    ++text_version;
    columns.follow(edit);
    // The scroll units still describe the old text here.
    const LayoutKey top_key = layouts.key_of_unit(top.unit);
    layouts.drop_preedit_layout();
    units.follow(buffer, edit);
    layouts.follow(edit);
    // The view stays on the same text when lines change above it.
    if (edit.removed_end.line < top_key.line)
        top.unit = layouts.unit_of(
            {top_key.line + edit.inserted_end.line - edit.removed_end.line, top_key.chunk});
    else if (edit.start.line < top_key.line)
        top = {layouts.unit_of({edit.start.line, 0}), 0};
    // The edit may remove units, so the top is clamped to the last unit and then moved to an
    // existing row.
    if (top.unit >= layouts.unit_count())
        top = {layouts.unit_count() - 1, 0};
    top = layouts.row_at_or_after(top);
    // Text that ends in a CR inserted before a line feed makes a CR LF: the caret stays out
    // of it.
    cursor = caret_stop(buffer, moved_by_edit(cursor, edit, Gravity::right));
    if (anchor)
        anchor = moved_by_edit(*anchor, edit, Gravity::left);
    // The version goes up only when following the edit changed the selection.
    if (selection.follow(edit))
        ++selection_version;
    highlight.follow(edit);
}

std::optional<LayoutCache::Preedit> TextArea::Private::preedit_at(LayoutKey key)
{
    if (preedit.isEmpty())
        return std::nullopt;
    const Location at = locate(cursor);
    if (at.key() != key)
        return std::nullopt;
    return LayoutCache::Preedit{at.index, preedit};
}

void TextArea::Private::tell_input_method()
{
    q->updateMicroFocus(Qt::ImQueryInput);
}

void TextArea::Private::commit_preedit()
{
    // Committing can make the input method clear the preedit at once, so it is checked again
    // afterwards.
    if (preedit.isEmpty())
        return;
    QGuiApplication::inputMethod()->commit();
    if (preedit.isEmpty())
        return;
    // This must run before the clear: refresh_preedit_layout drops the caret's chunk only while
    // preedit text exists.
    refresh_preedit_layout();
    preedit.clear();
    preedit_cursor = 0;
    q->viewport()->update();
}

void TextArea::Private::refresh_preedit_layout()
{
    layouts.drop_preedit_layout();
    if (!preedit.isEmpty())
        layouts.drop(locate(cursor).key());
}

void TextArea::Private::set_selection(TextRange range)
{
    // Selecting the single range already selected, or clearing an empty selection, leaves the
    // version unchanged and emits no signal.
    if (selection.size() == 1 && selection.ranges().front() == range)
        return;
    if (selection.is_empty() && range.is_empty())
        return;
    selection.clear();
    selection.add(range);
    ++selection_version;
}

void TextArea::Private::clear_selection()
{
    // The anchor is reset even when nothing was selected.
    anchor.reset();
    if (selection.is_empty())
        return;
    selection.clear();
    ++selection_version;
}

bool TextArea::Private::delete_selection()
{
    if (selection.is_empty())
        return false;
    const std::vector<TextRange> ranges = selection.ranges();
    clear_selection();
    // Removes from the last range to the first, so that each removal leaves the positions of the
    // ranges still to go unchanged.
    for (auto it = ranges.rbegin(); it != ranges.rend(); ++it)
        buffer.remove(it->start, it->end);
    return true;
}

void TextArea::Private::delete_by(MotionFunction target)
{
    if (!delete_selection()) {
        const TextPosition place = target(buffer, cursor);
        // min and max let a target before the caret, such as Backspace's, remove the same text as
        // one after it.
        buffer.remove(std::min(cursor, place), std::max(cursor, place));
    }
    forget_remembered_x();
    ensure_visible(cursor);
}

void TextArea::Private::replace_selection(const QString &text)
{
    // One Change covers both the deletion and the insertion, so observers see a single round of
    // signals.
    Change change(this);
    delete_selection();
    anchor.reset();
    if (!text.isEmpty())
        buffer.insert(cursor, text);
    forget_remembered_x();
    ensure_visible(cursor);
}

void TextArea::Private::insert_line_break()
{
    Change change(this);
    // The line the break goes into is known only once the selection is gone.
    delete_selection();
    replace_selection(line_break_for(buffer, cursor.line));
}

void TextArea::Private::update_primary_selection_later()
{
    // The pending flag merges every request made during one event into a single queued update.
    if (primary_selection_pending || !QGuiApplication::clipboard()->supportsSelection())
        return;
    primary_selection_pending = true;
    QMetaObject::invokeMethod(
        q,
        [this] {
            primary_selection_pending = false;
            update_primary_selection();
        },
        Qt::QueuedConnection);
}

void TextArea::Private::update_primary_selection()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (clipboard->supportsSelection() && !selection.is_empty()) {
        // The selection's text is captured now as a snapshot; it is joined into one string only
        // when the lambda is called.
        put_on_clipboard_when_asked(
            [snapshot = TextSnapshot(buffer, selection.ranges())] {
                return snapshot.joined_text();
            },
            QClipboard::Selection);
    }
}
