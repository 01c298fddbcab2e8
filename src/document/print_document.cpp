#include "document/print_document.h"

#include "document/document_file.h"
#include "document/document_format.h"
#include "document/failure_box.h"
#include "platform/print_hand_over.h"
#include "text/buffer/text_buffer.h"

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
    if (refusal.no_print_program)
        return {FailureReason::no_print_program, {}};
    if (refusal.system_code != 0)
        return FileFailure::from(system_error(refusal.system_code));
    return {FailureReason::print_refused, QString::fromStdString(refusal.message)};
}

}  // namespace

void print_document(const TextBuffer &buffer, QMainWindow *owner)
{
    // Qt gives no temporary folder at all when the system's is missing; the print file must
    // not land in the root folder instead.
    const QString folder = QDir::tempPath();
    if (folder.isEmpty()) {
        show_failure(owner, DocumentCommand::print, QString(), {FailureReason::not_found, {}});
        return;
    }
    FileFailure failure;
    QString made;
    const std::optional<QString> path =
        write_print_file(folder, encode_document(buffer, platform_line_ending()), &failure, &made);
    // The message names no file: the user never chose the temporary one, and a failed print
    // leaves none behind, not even a part written (nothing will read it).
    if (!path) {
        if (!made.isEmpty())
            QFile::remove(made);
        show_failure(owner, DocumentCommand::print, QString(), failure);
        return;
    }

    const QPointer<QMainWindow> living_owner = owner;
    hand_over_for_printing(
        native_path(*path), [living_owner, path = *path](const PrintRefusal &refusal) {
            QFile::remove(path);
            if (living_owner)
                show_failure(living_owner, DocumentCommand::print, QString(), failure_of(refusal));
        });
}
