#include "document/document_loading.h"

#include "document/document_file.h"
#include "document/document_format.h"
#include "text/text_area.h"

#include <QScrollBar>

bool load_document(TextArea &text_area, const QString &path)
{
    // Read and decoded in full before the editing area is touched, so that a file that
    // cannot be read leaves the text as it was.
    QString text;
    {
        const std::optional<QByteArray> bytes = read_document_file(path);
        if (!bytes)
            return false;
        text = decode_document(*bytes);
    }
    text_area.set_text(text);
    text_area.set_cursor_position(text_area.buffer().end_of_last_line());
    text_area.verticalScrollBar()->setValue(0);
    return true;
}
