#pragma once

#include "find/find_match.h"
#include "find/find_step.h"

#include <QList>
#include <QPointer>
#include <QString>

class QFont;
class QFrame;
class QLabel;
class QLineEdit;
class QMainWindow;
class QMenu;
class QMouseEvent;
class QPushButton;
class QWidget;
class TextArea;

// The find subsystem: opens find windows, runs "查找", "下一个" and "上一个" against the
// newest window's entry, and steps through the matches it highlights. The find state and
// the newest window's widgets are the editor's own fields, which this class fills.
class FindCommands
{
public:
    // The editor's fields the find commands read and set.
    struct Fields
    {
        QMainWindow *master;
        const QFont &menu_font;
        const QString &bg_window;
        const QString &bg_editor;
        const QString &fg_text;
        const QString &highlight_bg;
        TextArea *const &text_area;
        QMenu *const &find_menu;

        QList<FindMatch> &find_matches;
        int &find_current_index;
        QString &find_search_term;

        QPointer<QWidget> &find_window;
        QPointer<QLabel> &find_label;
        QPointer<QLineEdit> &find_entry;
        QPointer<QFrame> &find_button_frame;
        QPointer<QPushButton> &previous_button;
        QPointer<QPushButton> &find_button;
        QPointer<QPushButton> &next_button;
    };

    explicit FindCommands(const Fields &fields) : f(fields) {}
    FindCommands(const FindCommands &) = delete;
    FindCommands &operator=(const FindCommands &) = delete;

    // A new find window, which becomes the newest one; older ones stay open.
    void open_window();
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
    Fields f;

    // Runs one of the three commands against the term in the newest window's entry.
    void run(FindCommand command);
    void remove_whole_highlight();
};
