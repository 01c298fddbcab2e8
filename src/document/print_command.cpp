#include "app/text_editor.h"

void TextEditor::print_file() {}
