#include "document/document_commands.h"

#include "document/document_file.h"
#include "document/document_file_dialog.h"
#include "document/document_format.h"
#include "document/document_loading.h"
#include "document/failure_box.h"
#include "document/open_progress.h"
#include "text/view/text_area.h"

#include <QMainWindow>

void new_document(TextArea &text_area)
{
    text_area.set_text(QString());
    text_area.set_cursor_position({1, 0});
}

void open_document(TextArea &text_area, QMainWindow *owner)
{
    const QString path = DocumentFileDialog(owner, QFileDialog::AcceptOpen).ask();
    if (path.isEmpty())
        return;
    FileFailure failure;
    OpenProgress progress(owner, path);
    const auto advance = [&progress](qint64 read, qint64 size) {
        return progress.advance(read, size);
    };
    if (!load_document(text_area, path, &failure, advance) &&
        failure.reason != FailureReason::cancelled)
        show_failure(owner, DocumentCommand::open, path, failure);
}

void save_document(const TextBuffer &buffer, QMainWindow *owner)
{
    const QString path = DocumentFileDialog(owner, QFileDialog::AcceptSave).ask();
    if (path.isEmpty())
        return;
    FileFailure failure;
    if (!write_document_file(path, encode_document(buffer, platform_line_ending()), &failure))
        show_failure(owner, DocumentCommand::save, path, failure);
}
