#pragma once

#include <QObject>

class QWidget;

// Lets Tab and Shift+Tab give the keyboard focus to one widget of a window while nothing in
// that window has the focus, as the window's focus chain would if the widget were in it.
// The widget itself keeps taking the focus only when clicked or tabbed to, so activating
// the window still gives the focus to nothing. The entry belongs to the window.
class TabEntry : public QObject
{
    Q_OBJECT

public:
    TabEntry(QWidget *window, QWidget *target);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *window;
    QWidget *target;
};
