#pragma once

#include <QClipboard>
#include <QString>

#include <functional>

// The clipboard as the editing area uses it. What it puts there it takes back exactly, CRs
// and all; text from another program comes with its Windows line ends as line feeds, as the
// toolkit's own text controls and the Windows clipboard give it.
void put_on_clipboard(const QString &text, QClipboard::Mode mode = QClipboard::Clipboard);
// The same with a text made only when another program (or this one) asks for it.
void put_on_clipboard_when_asked(std::function<QString()> make_text, QClipboard::Mode mode);
QString text_from_clipboard(QClipboard::Mode mode = QClipboard::Clipboard);
