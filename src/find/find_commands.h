#pragma once

#include "find/find_state.h"
#include "find/find_step.h"

#include <QString>

class FindWindow;
class QMenu;
class QMouseEvent;
class TextArea;
struct DialogLook;

// The find subsystem's commands: opens find windows, runs "查找", "下一个" and "上一个"
// against the newest window's entry, and steps through the matches it highlights in the
// editing area.
class FindCommands
{
public:
    // The editing area and the entry's pop-up menu are the editor's, made after this object:
    // they are read through the editor's own pointers when a command runs.
    FindCommands(FindWindow &window, TextArea *const &text_area, QMenu *const &entry_menu,
                 const QString &highlight_bg);
    FindCommands(const FindCommands &) = delete;
    FindCommands &operator=(const FindCommands &) = delete;

    FindState &state() { return state_; }
    const FindState &state() const { return state_; }

    // A new find window, which becomes the newest one; older ones stay open.
    void open_window(const DialogLook &look);
    void show_entry_menu(QMouseEvent *event);
    void copy_term();
    void paste_term();

    void execute_find();
    void find_next();
    void find_previous();
    // Replaces the find state by a new search of term and shows its first match.
    void search_in_text(const QString &term);
    void show_current_match();

private:
    FindWindow &window_;
    TextArea *const &text_area_;
    QMenu *const &entry_menu_;
    const QString &highlight_bg_;
    FindState state_;

    // Runs one of the three commands against the term in the newest window's entry.
    void run(FindCommand command);
    void forget_search();
    void remove_whole_highlight();
};
