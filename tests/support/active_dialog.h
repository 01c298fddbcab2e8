#pragma once

// Answering a modal dialog from inside the wait that opens it.

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

struct ActiveDialogRun
{
    bool answered = false;   // the steps ran on the dialog
    bool left_open = false;  // the watchdog had to close a window
};

// Runs a command that opens a modal dialog; once the dialog is the active window, hands it
// to the steps. A watchdog closes every window but the main one that is still open after
// five seconds, so that a fault cannot hang the test.
inline ActiveDialogRun with_active_dialog(const std::function<void()> &command,
                                          const std::function<void(QWidget *)> &steps,
                                          const QWidget *main_window)
{
    ActiveDialogRun run;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        if (!dialog || QApplication::activeWindow() != dialog)
            return;
        poll.stop();
        run.answered = true;
        steps(dialog);
    });
    poll.start(10);
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window != main_window && window->isVisible()) {
                run.left_open = true;
                window->close();
            }
        }
    });
    watchdog.start(5000);
    command();
    return run;
}
