#include "app/text_editor.h"
#include "document/document_file.h"
#include "document/document_format.h"
#include "platform/print_hand_over.h"
#include "text/text_area.h"

#include <QDir>
#include <QFile>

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
    const std::optional<QString> path = write_print_file(
        QDir::tempPath(), encode_document(text_area->buffer(), platform_line_ending()));
    if (path)
        hand_over_for_printing(native_path(*path));
}
