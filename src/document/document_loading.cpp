#include "document/document_loading.h"

#include "text/view/text_area.h"

#include <QScrollBar>

bool load_document(TextArea &text_area, const QString &path, FileFailure *failure,
                   const ReadProgress &progress, qsizetype piece_size)
{
    // Read and decoded in full before the editing area is touched, so that a file that
    // cannot be read leaves the text as it was.
    TextShape shape;
    std::optional<QString> text = read_document_text(path, piece_size, failure, progress, &shape);
    if (!text)
        return false;
    text_area.set_text(std::move(*text), shape);
    text_area.set_cursor_position(text_area.buffer().end_of_last_line());
    text_area.verticalScrollBar()->setValue(0);
    return true;
}
