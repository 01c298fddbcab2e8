#include "document/document_file_dialog.h"

#include "document/dialog_start_folder.h"
#include "document/document_path.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>

namespace {

QStringList document_name_filters()
{
    return {QStringLiteral("文本文件 (*.txt)"),
#ifdef Q_OS_WIN
            // Windows' own dialog reads "*.*" as every file, names without a dot included.
            QStringLiteral("所有文件 (*.*)")
#else
            // The toolkit's own dialog matches "*.*" literally and would hide README.
            QStringLiteral("所有文件 (*)")
#endif
    };
}

QFileDialog::FileMode open_file_mode()
{
#ifdef Q_OS_WIN
    // Windows' own dialog checks that the file exists.
    return QFileDialog::ExistingFile;
#else
    // The toolkit's own dialog would keep its button disabled for a name that it does not
    // list (README under "文本文件", or notes for notes.txt); take_typed_name checks instead.
    return QFileDialog::AnyFile;
#endif
}

// The toolkit's own dialog names itself in the user's language; Windows' own dialog is
// given no title by the toolkit and would show an empty title bar.
QString dialog_title(QFileDialog::AcceptMode mode)
{
    return mode == QFileDialog::AcceptOpen ? QStringLiteral("打开") : QStringLiteral("另存为");
}

}  // namespace

DocumentFileDialog::DocumentFileDialog(QWidget *owner, AcceptMode mode) : QFileDialog(owner)
{
    setWindowTitle(dialog_title(mode));
    setAcceptMode(mode);
    start_in_users_folder();
    setFileMode(mode == AcceptOpen ? open_file_mode() : AnyFile);
    setNameFilters(document_name_filters());
    // The toolkit adds its default suffix to every name without a dot, existing or not, so
    // README would become README.txt; opening applies the rule itself (path_to_open).
    if (mode == AcceptSave)
        setDefaultSuffix(QStringLiteral("txt"));
}

// A dialog that would start in the working folder (none of this run has been accepted in
// another) starts in the user's documents where that folder is the program's own.
void DocumentFileDialog::start_in_users_folder()
{
    if (QDir::cleanPath(directory().absolutePath()) != QDir::cleanPath(QDir::currentPath()))
        return;
    setDirectory(dialog_start_folder());
}

QString DocumentFileDialog::ask()
{
    if (exec() != QDialog::Accepted)
        return {};
    const QString path = selectedFiles().value(0);
    if (acceptMode() == AcceptSave || path.isEmpty())
        return path;
    return path_to_open(path, QFileInfo::exists(path));
}

void DocumentFileDialog::accept()
{
    if (acceptMode() == AcceptOpen && !take_typed_name())
        return;
    QFileDialog::accept();
}

// In the toolkit's own dialog, the name in its entry is read as Windows' own dialog reads
// it: as typed where that file exists, else with ".txt" where it has no extension. A name
// that names no file keeps the dialog open with the toolkit's own message. Returns whether
// the dialog may go on accepting. A platform's own dialog has no such entry.
bool DocumentFileDialog::take_typed_name()
{
    auto *name_entry = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (name_entry == nullptr || !name_entry->isVisible() || name_entry->text().isEmpty() ||
        name_entry->text().contains(u'"'))
        return true;
    const QString typed = directory().absoluteFilePath(name_entry->text());
    if (QFileInfo(typed).isDir())
        return true;
    const QString path = path_to_open(typed, QFileInfo::exists(typed));
    if (!QFileInfo::exists(path)) {
        QMessageBox::warning(this, windowTitle(),
                             QCoreApplication::translate("QFileDialog",
                                                         "%1\nFile not found.\nPlease verify the "
                                                         "correct file name was given.")
                                 .arg(QFileInfo(typed).fileName()));
        return false;
    }
    if (path != typed)
        name_entry->setText(name_entry->text() + path.mid(typed.size()));
    return true;
}
