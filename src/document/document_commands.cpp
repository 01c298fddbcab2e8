#include "app/text_editor.h"
#include "document/document_file.h"
#include "document/document_file_dialog.h"
#include "document/document_format.h"
#include "text/text_area.h"

#include <QMainWindow>
#include <QScrollBar>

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
    // Read and decoded in full before the editing area is touched, so that a file that
    // cannot be read leaves the text as it was.
    QString text;
    {
        const std::optional<QByteArray> bytes = read_document_file(path);
        if (!bytes)
            return;
        text = decode_document(*bytes);
    }
    text_area->set_text(text);
    text_area->set_cursor_position(text_area->buffer().end_of_last_line());
    text_area->verticalScrollBar()->setValue(0);
}

void TextEditor::save_file()
{
    const QString path = DocumentFileDialog(master, QFileDialog::AcceptSave).ask();
    if (path.isEmpty())
        return;
    write_document_file(path,
                        encode_document(text_area->buffer(), platform_line_ending()));
}
