#include "app/text_editor.h"
#include "document/document_file.h"
#include "document/document_format.h"
#include "document/document_loading.h"
#include "text/text_area.h"

#include <QFileDialog>
#include <QMainWindow>

namespace {

// The standard open or save dialog with the two file types and the default extension; all
// else is the dialog's own. Returns the chosen path, or an empty string when cancelled.
QString ask_for_document_path(QWidget *owner, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(owner);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    dialog.setNameFilters({QStringLiteral("文本文件 (*.txt)"), QStringLiteral("所有文件 (*.*)")});
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

}  // namespace

void TextEditor::new_file()
{
    text_area->set_text(QString());
    text_area->set_cursor_position({1, 0});
}

void TextEditor::open_file()
{
    const QString path = ask_for_document_path(master, QFileDialog::AcceptOpen);
    if (path.isEmpty())
        return;
    load_document(*text_area, path);
}

void TextEditor::save_file()
{
    const QString path = ask_for_document_path(master, QFileDialog::AcceptSave);
    if (path.isEmpty())
        return;
    write_document_file(path,
                        encode_document(text_area->buffer(), platform_line_ending()));
}
