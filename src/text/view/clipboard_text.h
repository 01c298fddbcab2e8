#pragma once

#include <QClipboard>
#include <QString>

// The clipboard as the editing area uses it. What it puts there it takes back exactly, CRs
// and all; text from another program comes with its Windows line ends as line feeds, as the
// toolkit's own text controls and the Windows clipboard give it.
void put_on_clipboard(const QString &text, QClipboard::Mode mode = QClipboard::Clipboard);
QString text_from_clipboard(QClipboard::Mode mode = QClipboard::Clipboard);
