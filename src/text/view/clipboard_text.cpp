#include "text/view/clipboard_text.h"

#include "text/buffer/line_ends.h"
#include "text/view/lazy_text_mime_data.h"

#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>

namespace {

// What was last put on each of the clipboard's modes from here, until the clipboard lets go
// of it. While the clipboard still holds it, its text is ours and comes back exactly.
QPointer<const QMimeData> &last_put(QClipboard::Mode mode)
{
    static QPointer<const QMimeData> put[QClipboard::LastMode + 1];
    return put[mode];
}

bool still_ours(QClipboard::Mode mode)
{
    return last_put(mode) && QGuiApplication::clipboard()->mimeData(mode) == last_put(mode);
}

void put(QMimeData *data, QClipboard::Mode mode)
{
    QGuiApplication::clipboard()->setMimeData(data, mode);
    last_put(mode) = data;
}

}  // namespace

void put_on_clipboard(const QString &text, QClipboard::Mode mode)
{
    auto *data = new QMimeData;
    data->setText(text);
    put(data, mode);
}

void put_on_clipboard_when_asked(std::function<QString()> make_text, QClipboard::Mode mode)
{
    put(new LazyTextMimeData(std::move(make_text)), mode);
}

QString text_from_clipboard(QClipboard::Mode mode)
{
    const QString text = QGuiApplication::clipboard()->text(mode);
    return still_ours(mode) ? text : pasted_line_ends(text);
}
