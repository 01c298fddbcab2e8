/*
 * Prints the text area's text. encode_document turns the buffer into bytes with the platform's
 * line ending, write_print_file puts them in a file in the temporary folder, and the file's native
 * path goes to the system's printing. Every failure shows in a box owned by master.
 */
#include "app/text_editor.h"
#include "document/document_file.h"
#include "document/document_format.h"
#include "document/failure_box.h"
#include "platform/print_hand_over.h"
#include "text/view/text_area.h"

#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QPointer>

namespace {

NativePath native_path(const QString &path)
{
#ifdef Q_OS_WIN
    return QDir::toNativeSeparators(path).toStdWString();
#else
    return QFile::encodeName(path).toStdString();
#endif
}

FileFailure failure_of(const PrintRefusal &refusal)
{
    // A missing print program comes first, then a system code, and only then the printing's own
    // message.
    if (refusal.no_print_program)
        return {FailureReason::no_print_program, {}};
    if (refusal.system_code != 0)
        return FileFailure::from(system_error(refusal.system_code));
    return {FailureReason::print_refused, QString::fromStdString(refusal.message)};
}

}  // namespace

void TextEditor::print_file()
{
    // Qt gives no temporary folder at all when the system's is missing; the print file must
    // not land in the root folder instead.
    const QString folder = QDir::tempPath();
    if (folder.isEmpty()) {
        show_failure(master, DocumentCommand::print, QString(), {FailureReason::not_found, {}});
        return;
    }
    FileFailure failure;
    QString made;
    const std::optional<QString> path = write_print_file(
        folder, encode_document(text_area->buffer(), platform_line_ending()), &failure, &made);
    if (!path) {
        show_failure(master, DocumentCommand::print, made.isEmpty() ? folder : made, failure);
        return;
    }

    // The refusal may come after master is gone; the QPointer is then null and nothing shows.
    const QPointer<QMainWindow> owner = master;
    hand_over_for_printing(native_path(*path), [owner, path = *path](const PrintRefusal &refusal) {
        if (owner)
            show_failure(owner, DocumentCommand::print, path, failure_of(refusal));
    });
}
