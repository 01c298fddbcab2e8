#include "app/text_editor.h"

#include "selection/trimmed_line_ranges.h"
#include "text/view/text_area.h"

// Selects the trimmed text of every line that is not blank. The caret, the view, the focus
// and the find highlight stay as they are.
void TextEditor::select_all()
{
    // One change, however many lines: one repaint and one notice to screen readers.
    text_area->select_ranges(trimmed_line_ranges(text_area->buffer()));
}
