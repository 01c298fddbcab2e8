#pragma once

#include <QObject>

class QWidget;

// Keeps a modal dialog on the screen. Some window managers (openbox) offer to minimise any
// dialog whatever its hints say, and minimising a modal one hides its owner with it while
// input to the owner stays blocked: the program seems gone. A minimised window is restored
// at once. Lives as the window's child.
class MinimiseRefusal : public QObject
{
public:
    explicit MinimiseRefusal(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *window;
};
