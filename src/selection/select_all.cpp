#include "app/text_editor.h"

void TextEditor::select_all() {}
