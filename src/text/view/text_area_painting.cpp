// TextArea's painting: each visible layout's decorations are built (line_decorations),
// then its text, its line-end box and the caret are drawn.

#include "text/view/text_area_private.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

// Walks scroll units downward from the top unit, stacking each unit's height on y, and stops at
// the end of the text or once y reaches the viewport's bottom.
void TextArea::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const Private::PaintStyle style = d->paint_style();
    painter.fillRect(event->rect(), style.background);
    painter.setPen(style.foreground);

    const Private::Location caret = d->locate(d->cursor);
    const int height = viewport()->height();
    int unit = d->top.unit;
    QTextLayout *first = d->layouts.unit_layout(unit);
    // Scrolled into a unit, the first unit starts above the viewport by its top row's y: with
    // top.row 2 at y 36, y starts at -36, so row 2 lands at 0. A top row past the layout's rows
    // starts at 0.
    int y = first->lineCount() > d->top.row ? -qRound(first->lineAt(d->top.row).y()) : 0;
    for (; unit < d->layouts.unit_count() && y < height; ++unit) {
        const LayoutKey key = d->layouts.key_of_unit(unit);
        QTextLayout *laid_out = d->layout(key);
        // The continue also skips the y += below, so an empty chunk takes no vertical room.
        if (laid_out->lineCount() == 0)  // an empty chunk
            continue;
        const LineDecorations decorations = line_decorations(
            d->span_of(key, caret), d->columns, d->selection, d->highlight, style.decorations);
        const int unit_height = d->layout_height(unit, laid_out);
        d->draw_layout(painter, key, laid_out, y, unit_height, decorations, style);
        if (decorations.line_end_box && laid_out->lineCount() > 0)
            d->draw_line_end_box(painter, laid_out, y, *decorations.line_end_box);
        // The caret is drawn only in its blink-on phase, with focus, and in the layout holding the
        // caret's chunk.
        if (d->caret_shown && hasFocus() && key == caret.key())
            d->draw_caret(painter, laid_out, y, caret, style);
        y += unit_height;
    }
    // Passes the range of units this paint reached, from the top unit to the last one visited.
    d->layouts.trim_images(d->top.unit, unit - 1);
    d->layouts.trim_layouts(d->top.unit);
}

TextArea::Private::PaintStyle TextArea::Private::paint_style() const
{
    const QPalette &palette = q->palette();
    // With focus the selection colours come from the Active group, otherwise from the Inactive
    // one.
    const QPalette::ColorGroup group = q->hasFocus() ? QPalette::Active : QPalette::Inactive;
    PaintStyle style;
    // A set colour wins only when valid; a default-constructed QColor is invalid, so the palette
    // is used.
    style.background =
        background_color.isValid() ? background_color : palette.color(QPalette::Base);
    style.foreground = text_color.isValid() ? text_color : palette.color(QPalette::Text);
    style.caret = cursor_color.isValid() ? cursor_color : palette.color(QPalette::Text);
    style.decorations.selected.setBackground(palette.color(group, QPalette::Highlight));
    style.decorations.selected.setForeground(palette.color(group, QPalette::HighlightedText));
    style.decorations.highlighted.setBackground(highlight_color);
    // Half the selection's colour and half the highlight's, with the text's own colour,
    // which reads well on the lighter mix.
    const QColor selected = palette.color(group, QPalette::Highlight);
    // Channel-by-channel integer average: the default highlight (0xcd, 0xe8, 0xff) with a
    // selection of (48, 140, 198) gives (126, 186, 226). The result is fully opaque.
    style.decorations.selected_highlighted.setBackground(
        QColor((selected.red() + highlight_color.red()) / 2,
               (selected.green() + highlight_color.green()) / 2,
               (selected.blue() + highlight_color.blue()) / 2));
    style.decorations.selected_highlighted.setForeground(style.foreground);
    style.decorations.preedit.setFontUnderline(true);
    return style;
}

// Describes one chunk for line_decorations: its UTF-16 bounds inside the line, whether it is the
// line's last chunk, and where any preedit text sits.
LayoutSpan TextArea::Private::span_of(LayoutKey key, const Location &caret)
{
    LayoutSpan span;
    span.line = key.line;
    span.from = chunk_start(key.line, key.chunk);
    span.to = chunk_end(key.line, key.chunk);
    span.ends_line = key.chunk + 1 == chunk_count(key.line);
    const QTextLayout *laid_out = layout(key);
    // Non-empty text that lays out as a single row with no width.
    span.takes_no_room = span.to > span.from && laid_out->lineCount() == 1 &&
                         laid_out->lineAt(0).naturalTextWidth() <= 0;
    // The preedit layout is the caret's chunk, so the preedit starts at the caret's index in that
    // chunk and runs for the preedit's UTF-16 length.
    if (layouts.preedit_key() == key) {
        span.preedit_at = caret.index;
        span.preedit_length = int(preedit.size());
    }
    return span;
}

// For rows at y 0, 18 and 36, each 18 tall, this is 36 + 18 = 54.
int TextArea::Private::layout_height(int unit, QTextLayout *laid_out)
{
    if (laid_out->lineCount() == 0)
        return row_height({unit, 0});
    return qRound(laid_out->lineAt(laid_out->lineCount() - 1).y()) +
           row_height({unit, laid_out->lineCount() - 1});
}

// Only a chunk with no format ranges is drawn from a kept image; any selection, highlight or
// preedit underline draws the layout live at the side margin.
void TextArea::Private::draw_layout(QPainter &painter, LayoutKey key, QTextLayout *laid_out, int y,
                                    int height, const LineDecorations &decorations,
                                    const PaintStyle &style)
{
    // Only units no taller than the view are kept as images, so that the images in memory
    // never exceed a few screens, whatever the font size or the line length.
    if (decorations.formats.isEmpty() && height <= q->viewport()->height())
        painter.drawPixmap(
            0, y, layouts.image(key, laid_out, height, style.background, style.foreground));
    else
        laid_out->draw(&painter, QPointF(LayoutCache::side_margin, y), decorations.formats);
}

void TextArea::Private::draw_line_end_box(QPainter &painter, QTextLayout *laid_out, int y,
                                          const QBrush &brush)
{
    // The box sits right after the last row's text and is as wide as one space in the widget's
    // font.
    const QTextLine last = laid_out->lineAt(laid_out->lineCount() - 1);
    const int width = QFontMetrics(q->font()).horizontalAdvance(QLatin1Char(' '));
    painter.fillRect(QRectF(LayoutCache::side_margin + last.naturalTextWidth(), y + last.y(), width,
                            last.height()),
                     brush);
}

void TextArea::Private::draw_caret(QPainter &painter, QTextLayout *laid_out, int y,
                                   const Location &caret, const PaintStyle &style)
{
    const bool has_preedit = layouts.preedit_key() == caret.key();
    // Preedit text sits at the caret inside the layout, so the drawn caret moves by
    // preedit_cursor: caret 5 with preedit cursor 2 draws at layout index 7.
    const int index = caret.index + (has_preedit ? preedit_cursor : 0);
    const QTextLine row = laid_out->lineForTextPosition(index);
    // With no row for that index, nothing is drawn.
    if (!row.isValid())
        return;
    // Two device-independent pixels wide when the device pixel ratio is above 1, otherwise one.
    const qreal width = q->devicePixelRatioF() > 1 ? 2.0 : 1.0;
    painter.fillRect(
        QRectF(LayoutCache::side_margin + row.cursorToX(index), y + row.y(), width, row.height()),
        style.caret);
}
