#include "app/text_editor.h"

void TextEditor::select_font() {}
void TextEditor::select_font_size() {}
