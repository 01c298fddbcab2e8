#pragma once

// Closing the program's failure messages from inside the command that shows them, and
// checking what they said.

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

// While it lives, closes each message box that opens, with its one button, and keeps what it
// showed. The question before a file is replaced (it has a Yes button) is left alone.
class FailureBoxAnswer : public QObject
{
public:
    struct Shown
    {
        QString title;
        QString text;
        QMessageBox::Icon icon;
        QWidget *owner;
        QStringList buttons;
    };

    FailureBoxAnswer()
    {
        timer_.callOnTimeout(this, &FailureBoxAnswer::answer);
        timer_.start(5);
    }

    QList<Shown> shown;

private:
    void answer()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box == nullptr || box->button(QMessageBox::Yes) != nullptr || box == answered_)
            return;
        answered_ = box;
        QStringList buttons;
        for (QAbstractButton *button : box->buttons())
            buttons.append(button->text());
        shown.append({box->windowTitle(), box->text(), box->icon(), box->parentWidget(), buttons});
        if (QAbstractButton *button = box->buttons().value(0))
            QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
    }

    QTimer timer_;
    QPointer<QMessageBox> answered_;
};

// Empty when exactly one warning was shown, owned by the window, titled with the command's
// name, naming the file (where given) and the reason, with the one button 确定; else what
// differs.
inline QString failure_box_mismatch(const QList<FailureBoxAnswer::Shown> &shown,
                                    const QWidget *owner, const QString &title,
                                    const QString &reason, const QString &file = QString())
{
    if (shown.size() != 1)
        return QStringLiteral("%1 message boxes").arg(shown.size());
    const FailureBoxAnswer::Shown &box = shown.first();
    const QString said = QStringLiteral(" (said: %1 / %2)").arg(box.title, box.text);
    if (box.title != title)
        return QStringLiteral("title is not %1").arg(title) + said;
    if (box.icon != QMessageBox::Warning)
        return QStringLiteral("not a warning") + said;
    if (box.owner != owner)
        return QStringLiteral("not owned by the main window") + said;
    if (box.buttons != QStringList{QStringLiteral("确定")})
        return QStringLiteral("buttons are %1").arg(box.buttons.join(u',')) + said;
    if (!box.text.contains(reason))
        return QStringLiteral("the reason %1 is missing").arg(reason) + said;
    if (!file.isEmpty() && !box.text.contains(file))
        return QStringLiteral("the file %1 is not named").arg(file) + said;
    return QString();
}
