/*
 * Connects the find window's controls to searches in the editing area. Each command reads the
 * newest window's entry and lets find_step choose an action from the stored FindState: it may
 * forget the search, search anew or move the current index. show_current_match then leaves a
 * single highlight on that match, moves the caret and view there and raises the window. The text
 * area, menu and colour are read through the editor's references at each call, so they must be set
 * before any command runs.
 */
#include "find/find_commands.h"

#include "find/find_window.h"
#include "find/match_search.h"
#include "text/view/text_area.h"

#include <QApplication>
#include <QClipboard>
#include <QColor>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>

FindCommands::FindCommands(FindWindow &window, TextArea *const &text_area, QMenu *const &entry_menu,
                           const QString &highlight_bg)
    : window_(window), text_area_(text_area), entry_menu_(entry_menu), highlight_bg_(highlight_bg)
{}

void FindCommands::open_window(const DialogLook &look)
{
    // Each opened window keeps lambdas that capture this, so its controls call back into this
    // object.
    window_.open(look,
                 {[this] { execute_find(); }, [this] { find_next(); }, [this] { find_previous(); },
                  [this](QMouseEvent *event) { show_entry_menu(event); }});
}

void FindCommands::show_entry_menu(QMouseEvent *event)
{
    entry_menu_->popup(event->globalPosition().toPoint());
}

void FindCommands::copy_term()
{
    if (!window_.entry())
        return;
    const QString text = window_.entry()->text();
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Cleared first, so that copying an empty term leaves the clipboard empty instead of keeping
    // its old text.
    clipboard->clear();
    if (!text.isEmpty())
        clipboard->setText(text);
}

void FindCommands::paste_term()
{
    if (!window_.entry())
        return;
    const QString text = QGuiApplication::clipboard()->text();
    if (text.isEmpty())
        return;
    QLineEdit *entry = window_.entry();
    // The text goes after the last character, replacing nothing; the entry's own cursor
    // and selection stay as they were.
    const int cursor = entry->cursorPosition();
    const int selection_start = entry->selectionStart();
    const int selection_length = int(entry->selectedText().size());
    entry->deselect();
    entry->end(false);
    entry->insert(text);
    // selectionStart is -1 without a selection, so only the cursor comes back. A cursor at the
    // selection's start means the selection runs leftwards, and the negative length puts the
    // cursor back there: start 2, length 3, cursor 2 gives setSelection(5, -3).
    if (selection_start < 0)
        entry->setCursorPosition(cursor);
    else if (cursor == selection_start)
        entry->setSelection(selection_start + selection_length, -selection_length);
    else
        entry->setSelection(selection_start, selection_length);
}

void FindCommands::remove_whole_highlight()
{
    // The range runs to the end of the text, so every highlight goes, not only the shown match's.
    text_area_->remove_highlight({1, 0}, text_area_->buffer().end_of_text());
}

void FindCommands::forget_search()
{
    remove_whole_highlight();
    // An empty stored term and no matches make the next step command search anew.
    state_ = FindState();
}

void FindCommands::run(FindCommand command)
{
    // A closed newest window leaves no entry to read the term from: the command ends here.
    if (!window_.entry())
        return;
    const QString term = window_.entry()->text();
    const FindStep step = find_step(command, term, state_.search_term, int(state_.matches.size()),
                                    state_.current_index);
    switch (step.action) {
    case FindStep::Action::none:
        return;
    case FindStep::Action::reset:
        forget_search();
        return;
    case FindStep::Action::search:
        search_in_text(term);
        break;
    case FindStep::Action::search_last:
        search_in_text(term);
        if (!state_.matches.isEmpty()) {
            // search_in_text has already shown the first match; this moves to the last, so 上一个 on
            // a new term starts from the end.
            state_.current_index = int(state_.matches.size()) - 1;
            show_current_match();
        }
        break;
    case FindStep::Action::step:
        // find_step wraps the index: 上一个 at index 0 of 5 matches gives 4.
        state_.current_index = step.index;
        show_current_match();
        break;
    }
    // Only 查找 sets raise_window, so its window rises even when nothing was found.
    if (step.raise_window)
        window_.restore_and_raise();
}

void FindCommands::execute_find()
{
    run(FindCommand::find);
}

void FindCommands::find_next()
{
    run(FindCommand::next);
}

void FindCommands::find_previous()
{
    run(FindCommand::previous);
}

void FindCommands::search_in_text(const QString &term)
{
    remove_whole_highlight();
    state_.search_term = term;
    state_.matches = search_matches(text_area_->buffer(), term);
    state_.current_index = -1;
    text_area_->set_highlight_color(QColor(highlight_bg_));
    if (state_.matches.isEmpty())
        return;
    state_.current_index = 0;
    show_current_match();
}

void FindCommands::show_current_match()
{
    if (state_.matches.isEmpty())
        return;
    remove_whole_highlight();
    TextArea *text_area = text_area_;
    // The end is worked out against the current text, so edits made since the search cannot put
    // the range past the text.
    const TextRange range = match_range(text_area->buffer(), state_.matches[state_.current_index]);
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
    window_.restore_and_raise();
}
