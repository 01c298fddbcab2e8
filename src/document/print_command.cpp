#include "app/text_editor.h"
#include "document/document_format.h"
#include "platform/print_hand_over.h"
#include "text/text_area.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

namespace {

NativePath native_path(const QString &path)
{
#ifdef Q_OS_WIN
    return QDir::toNativeSeparators(path).toStdWString();
#else
    return QFile::encodeName(path).toStdString();
#endif
}

}  // namespace

void TextEditor::print_file()
{
    // A new file that stays behind: the printing application reads it after this command
    // has ended, and nothing tells us when it is done.
    QTemporaryFile print_file_handle(QDir::tempPath() + QStringLiteral("/XXXXXX.txt"));
    print_file_handle.setAutoRemove(false);
    if (!print_file_handle.open())
        return;
    const QString path = print_file_handle.fileName();

    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return;
        const QByteArray bytes =
            encode_document(text_area->buffer(), platform_line_ending());
        if (file.write(bytes) != bytes.size())
            return;
        file.close();
        if (file.error() != QFileDevice::NoError)
            return;
    }

    hand_over_for_printing(native_path(path));
}
