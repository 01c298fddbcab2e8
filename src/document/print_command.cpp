#include "app/text_editor.h"
#include "document/document_format.h"
#include "document/failure_box.h"
#include "platform/print_hand_over.h"
#include "text/text_area.h"

#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QPointer>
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

FileFailure failure_of(const PrintRefusal &refusal)
{
    if (refusal.no_print_program)
        return {FailureReason::no_print_program, {}};
    if (refusal.system_code != 0)
        return FileFailure::from(system_error(refusal.system_code));
    return {FailureReason::print_refused, QString::fromStdString(refusal.message)};
}

// Creates the print file and writes the text into it; false, with the reason, when either
// step fails. The path is known as soon as the file exists.
bool write_print_file(QTemporaryFile &handle, const QByteArray &bytes, QString &path,
                      FileFailure &failure)
{
    if (!handle.open()) {
        failure = FileFailure::last_system_error();
        // The name is made up from the template, so any such name shows why the folder
        // refused it.
        failure = visible_refusal(handle.fileTemplate()).value_or(failure);
        return false;
    }
    path = handle.fileName();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered) ||
        file.write(bytes) != bytes.size() || !file.flush()) {
        failure = FileFailure::last_system_error();
        if (file.error() == QFileDevice::ResourceError)
            failure.reason = FailureReason::disk_full;
        return false;
    }
    file.close();
    if (file.error() != QFileDevice::NoError) {
        failure = FileFailure::last_system_error();
        return false;
    }
    return true;
}

}  // namespace

void TextEditor::print_file()
{
    // A new file that stays behind: the printing application reads it after this command
    // has ended, and nothing tells us when it is done.
    // Qt gives no temporary folder at all when the system's is missing; the print file must
    // not land in the root folder instead.
    const QString folder = QDir::tempPath();
    if (folder.isEmpty()) {
        show_failure(master, DocumentCommand::print, QString(), {FailureReason::not_found, {}});
        return;
    }
    QTemporaryFile print_file_handle(folder + QStringLiteral("/XXXXXX.txt"));
    print_file_handle.setAutoRemove(false);
    QString path;
    FileFailure failure;
    if (!write_print_file(print_file_handle,
                          encode_document(text_area->buffer(), platform_line_ending()), path,
                          failure)) {
        show_failure(master, DocumentCommand::print, path.isEmpty() ? folder : path, failure);
        return;
    }

    const QPointer<QMainWindow> owner = master;
    hand_over_for_printing(native_path(path), [owner, path](const PrintRefusal &refusal) {
        if (owner)
            show_failure(owner, DocumentCommand::print, path, failure_of(refusal));
    });
}
