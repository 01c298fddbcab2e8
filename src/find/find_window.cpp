#include "app/text_editor.h"

void TextEditor::find_text() {}
void TextEditor::show_find_context_menu(QMouseEvent *) {}
void TextEditor::copy_find_text() {}
void TextEditor::paste_find_text() {}
