#include "app/text_editor.h"

#include "find/find_step.h"
#include "find/match_search.h"
#include "text/text_area.h"

#include <QApplication>
#include <QColor>
#include <QLineEdit>
#include <QWidget>

namespace {

void remove_whole_highlight(TextArea *text_area)
{
    text_area->remove_highlight({1, 0}, text_area->buffer().end_of_text());
}

void restore_and_raise(QWidget *window)
{
    if (!window)
        return;
    window->showNormal();
    window->raise();
}

// Runs one of the three commands against the term in the newest find window's entry.
void run_find_command(TextEditor &editor, FindCommand command)
{
    // A closed newest window leaves no entry to read the term from: the command ends here.
    if (!editor.find_entry)
        return;
    const QString term = editor.find_entry->text();
    const FindStep step = find_step(command, term, editor.find_search_term,
                                    int(editor.find_matches.size()), editor.find_current_index);
    switch (step.action) {
    case FindStep::Action::none:
        return;
    case FindStep::Action::reset:
        remove_whole_highlight(editor.text_area);
        editor.find_matches.clear();
        editor.find_current_index = -1;
        editor.find_search_term.clear();
        return;
    case FindStep::Action::search:
        editor.search_in_text(term);
        break;
    case FindStep::Action::search_last:
        editor.search_in_text(term);
        if (!editor.find_matches.isEmpty()) {
            editor.find_current_index = int(editor.find_matches.size()) - 1;
            editor.show_current_find_match();
        }
        break;
    case FindStep::Action::step:
        editor.find_current_index = step.index;
        editor.show_current_find_match();
        break;
    }
    if (step.raise_window)
        restore_and_raise(editor.find_window);
}

}  // namespace

void TextEditor::execute_find()
{
    run_find_command(*this, FindCommand::find);
}

void TextEditor::find_next()
{
    run_find_command(*this, FindCommand::next);
}

void TextEditor::find_previous()
{
    run_find_command(*this, FindCommand::previous);
}

void TextEditor::search_in_text(const QString &search_term)
{
    remove_whole_highlight(text_area);
    find_search_term = search_term;
    find_matches = search_matches(text_area->buffer(), search_term);
    find_current_index = -1;
    text_area->set_highlight_color(QColor(highlight_bg));
    if (find_matches.isEmpty())
        return;
    find_current_index = 0;
    show_current_find_match();
}

void TextEditor::show_current_find_match()
{
    if (find_matches.isEmpty())
        return;
    remove_whole_highlight(text_area);
    const TextRange range = match_range(text_area->buffer(), find_matches[find_current_index]);
    if (!range.is_empty())
        text_area->add_highlight(range.start, range.end);
    // A start at the end of the text puts the caret at the end of the last line.
    text_area->set_cursor_position(range.start);
    text_area->ensure_visible(range.start);
    // Like a focus change inside the application: the main window becomes the active one
    // when the application has the keyboard, so typing goes on in the text.
    if (QApplication::activeWindow())
        text_area->activateWindow();
    text_area->setFocus();
    restore_and_raise(find_window);
}
