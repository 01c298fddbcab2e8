#pragma once

#include <QObject>

#include <functional>

class QMouseEvent;
class QWidget;

// Binds the right-button press on a widget to a handler, in place of the widget's own
// handling: the widget never sees right-button presses, releases or double clicks, nor
// the context-menu event that the window system derives from them, so its caret and
// selection stay as they were. The binding belongs to the widget and goes with it.
class RightButtonBinding : public QObject
{
    Q_OBJECT

public:
    RightButtonBinding(QWidget *widget, std::function<void(QMouseEvent *)> on_press);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void(QMouseEvent *)> on_press;
};
