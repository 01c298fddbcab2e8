#include "app/text_editor.h"

#include "text/text_area.h"

#include <QMainWindow>

TextEditor::TextEditor(QMainWindow *master) : master(master)
{
    text_area = new TextArea(master);
    master->setCentralWidget(text_area);
}

void TextEditor::exit_editor() {}
void TextEditor::show_context_menu(QMouseEvent *) {}
void TextEditor::copy() {}
void TextEditor::cut() {}
void TextEditor::paste() {}
