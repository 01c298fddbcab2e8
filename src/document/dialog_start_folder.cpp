/*
 * Picks the folder where the open and save dialogs start: the user's documents folder when the
 * working folder is the program's own folder, otherwise the working folder. The four-argument form
 * decides from folders it is given and a case rule; the form without arguments gathers them from
 * this process first and passes on an empty documents folder when that path is no existing
 * directory.
 */
#include "document/dialog_start_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

bool same_folder(const QString &one, const QString &other, Qt::CaseSensitivity name_case)
{
    return QDir::cleanPath(QDir::fromNativeSeparators(one))
               .compare(QDir::cleanPath(QDir::fromNativeSeparators(other)), name_case) == 0;
}

Qt::CaseSensitivity file_name_case()
{
#ifdef Q_OS_WIN
    return Qt::CaseInsensitive;
#else
    return Qt::CaseSensitive;
#endif
}

}  // namespace

QString dialog_start_folder(const QString &working_folder, const QString &program_folder,
                            const QString &documents_folder, Qt::CaseSensitivity name_case)
{
    // A missing documents or program folder keeps the working folder, so an empty path never
    // becomes the start folder.
    if (documents_folder.isEmpty() || program_folder.isEmpty() ||
        !same_folder(working_folder, program_folder, name_case))
        return working_folder;
    return documents_folder;
}

QString dialog_start_folder()
{
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!QFileInfo(documents).isDir())
        documents.clear();
    return dialog_start_folder(QDir::currentPath(), QCoreApplication::applicationDirPath(),
                               documents, file_name_case());
}
