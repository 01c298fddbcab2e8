#pragma once

class TextArea;

// Selects the trimmed text of every line that is not blank. The caret, the view, the focus
// and the find highlight stay as they are.
void select_all_trimmed(TextArea &text_area);
