#include "app/text_editor.h"

void TextEditor::new_file() {}
void TextEditor::open_file() {}
void TextEditor::save_file() {}
