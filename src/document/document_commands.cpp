/*
 * Runs the file menu's new, open and save commands on the editing area. Open and save each ask for
 * a path first and stop quietly on an empty one, which the dialog returns when cancelled. Loading
 * and encoding go through ill_formed, so bytes that read as U+FFFD can be written back unchanged.
 */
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
    // Lines count from 1 and columns from 0, so {1, 0} puts the caret before the first character.
    text_area.set_cursor_position({1, 0});
}

void open_document(TextArea &text_area, IllFormedBytes &ill_formed, QMainWindow *owner)
{
    const QString path = DocumentFileDialog(owner, QFileDialog::AcceptOpen).ask();
    if (path.isEmpty())
        return;
    FileFailure failure;
    OpenProgress progress(owner, path);
    const auto advance = [&progress](qint64 read, qint64 size) {
        return progress.advance(read, size);
    };
    // A load whose reason is cancelled was stopped through the progress window, so it shows no
    // failure box; any other failed load does.
    if (!load_document(text_area, path, &failure, advance, document_piece_size, &ill_formed) &&
        failure.reason != FailureReason::cancelled)
        show_failure(owner, DocumentCommand::open, path, failure);
}

void save_document(const TextBuffer &buffer, const IllFormedBytes &ill_formed, QMainWindow *owner)
{
    const QString path = DocumentFileDialog(owner, QFileDialog::AcceptSave).ask();
    if (path.isEmpty())
        return;
    FileFailure failure;
    // Passing ill_formed lets the encoder write the kept original bytes where their U+FFFD
    // stretches are still unchanged.
    const QByteArray bytes = encode_document(buffer, platform_line_ending(), &ill_formed);
    if (!write_document_file(path, bytes, &failure))
        show_failure(owner, DocumentCommand::save, path, failure);
}
