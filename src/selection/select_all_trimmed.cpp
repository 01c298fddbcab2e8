#include "selection/select_all_trimmed.h"

#include "selection/trimmed_line_ranges.h"
#include "text/view/text_area.h"

void select_all_trimmed(TextArea &text_area)
{
    // One change, however many lines: one repaint and one notice to screen readers.
    text_area.select_ranges(trimmed_line_ranges(text_area.buffer()));
}
