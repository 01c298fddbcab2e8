#include "app/text_editor.h"

#include "selection/trimmed_line_ranges.h"
#include "text/text_area.h"

// Selects the trimmed text of every line that is not blank. The caret, the view, the focus
// and the find highlight stay as they are.
void TextEditor::select_all()
{
    text_area->remove_selection({1, 0}, text_area->buffer().end_of_text());
    for (const TextRange &range : trimmed_line_ranges(text_area->buffer()))
        text_area->add_selection(range.start, range.end);
}
