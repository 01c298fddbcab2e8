#include "app/text_editor.h"
#include "document/document_file.h"
#include "document/document_file_dialog.h"
#include "document/document_format.h"
#include "document/document_loading.h"
#include "document/failure_box.h"
#include "document/open_progress.h"
#include "text/view/text_area.h"

#include <QMainWindow>

void TextEditor::new_file()
{
    text_area->set_text(QString());
    text_area->set_cursor_position({1, 0});
}

void TextEditor::open_file()
{
    const QString path = DocumentFileDialog(master, QFileDialog::AcceptOpen).ask();
    if (path.isEmpty())
        return;
    FileFailure failure;
    OpenProgress progress(master, path);
    const auto advance = [&progress](qint64 read, qint64 size) {
        return progress.advance(read, size);
    };
    if (!load_document(*text_area, path, &failure, advance) &&
        failure.reason != FailureReason::cancelled)
        show_failure(master, DocumentCommand::open, path, failure);
}

void TextEditor::save_file()
{
    const QString path = DocumentFileDialog(master, QFileDialog::AcceptSave).ask();
    if (path.isEmpty())
        return;
    FileFailure failure;
    if (!write_document_file(path, encode_document(text_area->buffer(), platform_line_ending()),
                             &failure))
        show_failure(master, DocumentCommand::save, path, failure);
}
