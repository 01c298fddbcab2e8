#include "text/view/clipboard_text.h"

#include "text/buffer/line_ends.h"

#include <QGuiApplication>

namespace {

// The text last put on each of the clipboard's modes from here. Shares its data with the
// clipboard's own copy, so it costs no memory.
QString &last_put(QClipboard::Mode mode)
{
    static QString texts[QClipboard::LastMode + 1];
    return texts[mode];
}

}  // namespace

void put_on_clipboard(const QString &text, QClipboard::Mode mode)
{
    QGuiApplication::clipboard()->setText(text, mode);
    last_put(mode) = text;
}

QString text_from_clipboard(QClipboard::Mode mode)
{
    const QString text = QGuiApplication::clipboard()->text(mode);
    return text == last_put(mode) ? text : pasted_line_ends(text);
}
