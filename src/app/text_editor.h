#pragma once

#include "document/ill_formed_bytes.h"
#include "find/find_commands.h"
#include "find/find_state.h"
#include "find/find_window.h"

#include <QFont>
#include <QString>

class ExitQuestion;
class QFrame;
class QMainWindow;
class QMenu;
class QMenuBar;
class QMouseEvent;
class QScrollBar;
class QWidget;
class TextArea;
struct DialogLook;

// The one editor object. It owns every widget, both fonts, the palette and the find
// window and state for the whole run; each command is one of its operations, a call into
// its subsystem's folder.
class TextEditor
{
public:
    explicit TextEditor(QMainWindow *main_window);
    TextEditor(const TextEditor &) = delete;
    TextEditor &operator=(const TextEditor &) = delete;

    // Document files (src/document/).
    void new_file();
    void open_file();
    void save_file();
    void print_file();
    // Exit, the editing area's pop-up menu and its clipboard commands (src/app/).
    void exit_editor();
    void show_context_menu(QMouseEvent *event);
    void copy();
    void cut();
    void paste();
    // The find window and the search (src/find/).
    void copy_find_text();
    void paste_find_text();
    void find_text();
    void show_find_context_menu(QMouseEvent *event);
    void execute_find();
    void search_in_text(const QString &search_term);
    void show_current_find_match();
    void find_next();
    void find_previous();
    // Trimmed select-all (src/selection/).
    void select_all();
    // Font dialogs (src/fonts/).
    void select_font();
    void select_font_size();

    QMainWindow *main_window;

    QString bg_window;
    QString bg_editor;
    QString border_color;
    QString fg_text;
    QString highlight_bg;

    QString current_font_family;
    int current_font_size = 0;

    QFont custom_font;
    QFont menu_font;

    QFrame *top_padding = nullptr;
    QFrame *outer_frame = nullptr;
    QFrame *inner_frame_border = nullptr;
    QFrame *frame = nullptr;
    TextArea *text_area = nullptr;
    QScrollBar *scrollbar = nullptr;

    QMenuBar *menu_bar = nullptr;
    QMenu *file_menu = nullptr;
    QMenu *edit_menu = nullptr;
    QMenu *font_menu = nullptr;
    QMenu *context_menu = nullptr;
    QMenu *find_menu = nullptr;
    // The question before the program ends: for 退出, a close of the window and the session's end.
    ExitQuestion *exit_question = nullptr;

    // The newest find window; its widgets become null when it is closed.
    FindWindow &find_window() { return find_window_; }
    const FindWindow &find_window() const { return find_window_; }
    // The last search and the match it shows.
    FindState &find_state() { return find_commands_.state(); }
    const FindState &find_state() const { return find_commands_.state(); }

private:
    void create_layout(QWidget *inner_area);
    void create_menus();
    DialogLook dialog_look() const;

    FindWindow find_window_;
    // The bytes that the U+FFFDs of the opened file stand for, following every edit.
    IllFormedBytes ill_formed_bytes_;
    FindCommands find_commands_{find_window_, text_area, find_menu, highlight_bg};
};
