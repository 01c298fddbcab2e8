#pragma once

#include <QObject>

#include <functional>

class QMainWindow;
class QSessionManager;

// The question 退出 asks before the program ends, asked at most once at a time. The menu
// item asks it always; closing the main window through the window manager (its close button,
// Alt+F4, the window menu) and the end of the user's session ask it while the text holds
// anything, so that no click and no log-off throws the text away without a word.
class ExitQuestion : public QObject
{
public:
    // has_text tells whether the text holds anything besides its terminating line feed.
    ExitQuestion(QMainWindow *main_window, std::function<bool()> has_text);

    // Shows the question and waits for the answer: true for 确定. False at once while the
    // question is already shown.
    bool confirmed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool close_allowed();
    void answer_session_end(QSessionManager &manager);

    QMainWindow *main_window_;
    std::function<bool()> has_text_;
    bool asking_ = false;
    bool quitting_ = false;
};
