#include "app/text_editor.h"

void TextEditor::execute_find() {}
void TextEditor::search_in_text(const QString &) {}
void TextEditor::show_current_find_match() {}
void TextEditor::find_next() {}
void TextEditor::find_previous() {}
