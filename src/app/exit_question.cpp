#include "app/exit_question.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QSessionManager>

ExitQuestion::ExitQuestion(QMainWindow *main_window, std::function<bool()> has_text)
    : QObject(main_window), main_window_(main_window), has_text_(std::move(has_text))
{
    main_window_->installEventFilter(this);
    // A session that ends (log-off, shut-down) would otherwise end the program with the text
    // unsaved and unmentioned.
    connect(qApp, &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager &manager) { answer_session_end(manager); });
    // Windows ends an agreed session by quitting the toolkit, which then closes every window.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { quitting_ = true; });
}

bool ExitQuestion::confirmed()
{
    if (asking_)
        return false;
    asking_ = true;
    QMessageBox question(QMessageBox::Question, QStringLiteral("退出"),
                         QStringLiteral("你确定要退出吗？"), QMessageBox::Ok | QMessageBox::Cancel,
                         main_window_);
    question.setDefaultButton(QMessageBox::Ok);
    const bool ok = question.exec() == QMessageBox::Ok;
    asking_ = false;
    return ok;
}

bool ExitQuestion::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == main_window_ && event->type() == QEvent::Close && !close_allowed()) {
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

bool ExitQuestion::close_allowed()
{
    // An empty editor has nothing to lose and closes at once; a second close while the
    // question is shown adds no second question; once the end of the session was agreed to,
    // the toolkit's closing of every window as it quits asks nothing more.
    if (!has_text_() || quitting_)
        return !asking_;
    return confirmed();
}

void ExitQuestion::answer_session_end(QSessionManager &manager)
{
    if (!has_text_())
        return;
    // Where the session allows no question, the system decides; where it does, 取消 keeps the
    // session (Windows then shows that this program holds up the log-off).
    if (!manager.allowsInteraction())
        return;
    const bool ok = confirmed();
    manager.release();
    if (!ok)
        manager.cancel();
}
