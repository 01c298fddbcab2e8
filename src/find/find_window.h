#pragma once

#include <QPointer>

#include <functional>

class QFrame;
class QLabel;
class QLineEdit;
class QMouseEvent;
class QPushButton;
class QVBoxLayout;
class QWidget;
struct DialogLook;

// The newest find window and its widgets. Each open() makes a new window, which becomes
// the newest one; older ones stay open and keep working. A window is deleted when it is
// closed, so that the widgets of a closed newest window read as null.
class FindWindow
{
public:
    // What the window's controls start.
    struct Actions
    {
        std::function<void()> find;
        std::function<void()> next;
        std::function<void()> previous;
        std::function<void(QMouseEvent *)> show_entry_menu;
    };

    FindWindow() = default;
    FindWindow(const FindWindow &) = delete;
    FindWindow &operator=(const FindWindow &) = delete;

    // Shows a new window over the look's owner, with the focus in its entry.
    void open(const DialogLook &look, const Actions &actions);
    // Brings a minimised or hidden newest window back and puts it on top.
    void restore_and_raise() const;

    QWidget *window() const;
    QLabel *label() const;
    QLineEdit *entry() const;
    QFrame *button_frame() const;
    QPushButton *previous_button() const;
    QPushButton *find_button() const;
    QPushButton *next_button() const;

private:
    QPointer<QWidget> window_;
    QPointer<QLabel> label_;
    QPointer<QLineEdit> entry_;
    QPointer<QFrame> button_frame_;
    QPointer<QPushButton> previous_button_;
    QPointer<QPushButton> find_button_;
    QPointer<QPushButton> next_button_;

    QVBoxLayout *create_window(const DialogLook &look);
    void add_label(QVBoxLayout *rows, const DialogLook &look);
    void add_entry(QVBoxLayout *rows, const DialogLook &look, const Actions &actions);
    void add_buttons(QVBoxLayout *rows, const DialogLook &look, const Actions &actions);
};
