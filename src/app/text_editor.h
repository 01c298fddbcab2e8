#pragma once

#include "find/find_commands.h"
#include "find/find_match.h"
#include "text/buffer/text_position.h"

#include <QFont>
#include <QList>
#include <QPointer>
#include <QString>

class QFrame;
class QLabel;
class QLineEdit;
class QMainWindow;
class QMenu;
class QMenuBar;
class QMouseEvent;
class QPushButton;
class QScrollBar;
class QWidget;
class TextArea;

// The one editor object. It owns every widget, both fonts, the palette and the find
// state for the whole run; each command is one of its operations, a call into the class
// of its subsystem or defined in that subsystem's folder.
class TextEditor
{
public:
    explicit TextEditor(QMainWindow *master);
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

    QMainWindow *master;

    QString bg_window;
    QString bg_editor;
    QString border_color;
    QString fg_text;
    QString highlight_bg;

    QString current_font_family;
    int current_font_size = 0;

    QList<FindMatch> find_matches;
    int find_current_index = -1;
    QString find_search_term;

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

    // The newest find window and its widgets; they become null when it is closed.
    QPointer<QWidget> find_window;
    QPointer<QLabel> find_label;
    QPointer<QLineEdit> find_entry;
    QPointer<QFrame> find_button_frame;
    QPointer<QPushButton> previous_button;
    QPointer<QPushButton> find_button;
    QPointer<QPushButton> next_button;

private:
    void create_layout(QWidget *inner_area);
    void create_menus();

    FindCommands find_commands{{master, menu_font, bg_window, bg_editor, fg_text, highlight_bg,
                                text_area, find_menu, find_matches, find_current_index,
                                find_search_term, find_window, find_label, find_entry,
                                find_button_frame, previous_button, find_button, next_button}};
};
