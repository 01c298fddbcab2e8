#include "text/text_area.h"

#include <QPainter>

// Placeholder implementation; replaced by the full component.
struct TextArea::Private
{
    TextBuffer buffer;
    TextPosition cursor;
    QList<TextRange> selection;
    QList<TextRange> highlight;
    QColor highlight_color;
};

TextArea::TextArea(QWidget *parent) : QAbstractScrollArea(parent), d(new Private) {}
TextArea::~TextArea() { delete d; }
TextBuffer &TextArea::buffer() { return d->buffer; }
const TextBuffer &TextArea::buffer() const { return d->buffer; }
TextPosition TextArea::cursor_position() const { return d->cursor; }
void TextArea::set_cursor_position(TextPosition p) { d->cursor = d->buffer.clamped_to_last_line(p); }
void TextArea::ensure_visible(TextPosition) {}
QList<TextRange> TextArea::selection_ranges() const { return d->selection; }
bool TextArea::has_selection() const { return !d->selection.isEmpty(); }
void TextArea::remove_selection(TextPosition, TextPosition) { d->selection.clear(); }
void TextArea::add_selection(TextPosition s, TextPosition e) { d->selection.append({s, e}); }
void TextArea::clear_selection() { d->selection.clear(); }
QString TextArea::selected_text() const { return {}; }
void TextArea::set_highlight_color(const QColor &c) { d->highlight_color = c; }
QColor TextArea::highlight_color() const { return d->highlight_color; }
void TextArea::add_highlight(TextPosition s, TextPosition e) { d->highlight.append({s, e}); }
void TextArea::remove_highlight(TextPosition, TextPosition) { d->highlight.clear(); }
QList<TextRange> TextArea::highlight_ranges() const { return d->highlight; }
void TextArea::set_cursor_color(const QColor &) {}
void TextArea::set_text_color(const QColor &) {}
void TextArea::set_background_color(const QColor &) {}
void TextArea::copy() {}
void TextArea::cut() {}
void TextArea::paste() {}
void TextArea::insert_text(TextPosition p, const QString &t) { d->buffer.insert(p, t); }
void TextArea::delete_text(TextPosition s, TextPosition e) { d->buffer.remove(s, e); }
void TextArea::set_text(const QString &t) { d->buffer.set_text(t); }
QRect TextArea::cursor_rect(TextPosition) const { return {}; }
TextPosition TextArea::position_at(const QPoint &) const { return {}; }
bool TextArea::event(QEvent *e) { return QAbstractScrollArea::event(e); }
void TextArea::paintEvent(QPaintEvent *) {}
void TextArea::resizeEvent(QResizeEvent *e) { QAbstractScrollArea::resizeEvent(e); }
void TextArea::keyPressEvent(QKeyEvent *e) { QAbstractScrollArea::keyPressEvent(e); }
void TextArea::mousePressEvent(QMouseEvent *e) { QAbstractScrollArea::mousePressEvent(e); }
void TextArea::mouseMoveEvent(QMouseEvent *e) { QAbstractScrollArea::mouseMoveEvent(e); }
void TextArea::mouseReleaseEvent(QMouseEvent *e) { QAbstractScrollArea::mouseReleaseEvent(e); }
void TextArea::mouseDoubleClickEvent(QMouseEvent *e) { QAbstractScrollArea::mouseDoubleClickEvent(e); }
void TextArea::wheelEvent(QWheelEvent *e) { QAbstractScrollArea::wheelEvent(e); }
void TextArea::focusInEvent(QFocusEvent *e) { QAbstractScrollArea::focusInEvent(e); }
void TextArea::focusOutEvent(QFocusEvent *e) { QAbstractScrollArea::focusOutEvent(e); }
void TextArea::inputMethodEvent(QInputMethodEvent *e) { QAbstractScrollArea::inputMethodEvent(e); }
QVariant TextArea::inputMethodQuery(Qt::InputMethodQuery q) const { return QAbstractScrollArea::inputMethodQuery(q); }
void TextArea::scrollContentsBy(int, int) {}
void TextArea::changeEvent(QEvent *e) { QAbstractScrollArea::changeEvent(e); }
void TextArea::timerEvent(QTimerEvent *e) { QAbstractScrollArea::timerEvent(e); }
