#include "document/document_loading.h"

#include "document/ill_formed_bytes.h"
#include "text/view/text_area.h"

#include <QScrollBar>

bool load_document(TextArea &text_area, const QString &path, FileFailure *failure,
                   const ReadProgress &progress, qsizetype piece_size, IllFormedBytes *ill_formed)
{
    // Read and decoded in full before the editing area is touched, so that a file that
    // cannot be read leaves the text as it was.
    TextShape shape;
    IllFormedRuns runs;
    std::optional<QString> text = read_document_text(path, piece_size, failure, progress, &shape,
                                                     ill_formed != nullptr ? &runs : nullptr);
    if (!text)
        return false;
    text_area.set_text(std::move(*text), shape);
    // After the new text's edit, which emptied the table of the old text.
    if (ill_formed != nullptr)
        *ill_formed = IllFormedBytes(std::move(runs), text_area.buffer());
    text_area.set_cursor_position(text_area.buffer().end_of_last_line());
    text_area.verticalScrollBar()->setValue(0);
    return true;
}
