#pragma once

#include "support/failure_box_answer.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

// Answers the file dialogs that open while it lives: chooses the path, or cancels when the
// path is empty, and confirms Qt's own question before an existing file is replaced. The
// hook runs as the dialog accepts, after the choice and before the command reads or writes.
class FileDialogAnswer : public QObject
{
public:
    // What a dialog was set up with, as the command made it.
    struct Seen
    {
        QFileDialog::AcceptMode accept_mode;
        QStringList name_filters;
        QString selected_name_filter;
        QString default_suffix;
        QWidget *parent;
    };

    explicit FileDialogAnswer(const QString &path, std::function<void()> on_accepted = {})
        : path_(path), on_accepted_(std::move(on_accepted))
    {
#ifdef Q_OS_WIN
        // The Windows dialog runs a loop of its own that no widget of the program can
        // answer; Qt's own dialog takes the same settings. The end-to-end test under Wine
        // answers the Windows dialog itself.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
#endif
        timer_.callOnTimeout(this, &FileDialogAnswer::answer);
        timer_.start(5);
    }

    // Answers as a user does who has gone to the folder: the name goes key by key into the
    // dialog's file name entry, then the accepting button is clicked.
    struct Typed
    {
        QString folder;
        QString name;
    };
    explicit FileDialogAnswer(const Typed &typed) : FileDialogAnswer(typed.name)
    {
        typed_folder_ = typed.folder;
    }

    QList<Seen> seen;
    // The message boxes that the command showed after the dialog: its failures.
    FailureBoxAnswer failures;
    // How many dialogs closed with a chosen path: a failure test proves nothing unless the
    // dialog let the path through.
    int accepted = 0;
    QStringList chosen;

private:
    void answer()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            if (QAbstractButton *yes = box->button(QMessageBox::Yes))
                yes->click();
            return;
        }
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (dialog == nullptr)
            return;
        if (dialog == answered_) {
            // Still open long after the answer: the dialog refused the path.
            if (++polls_since_answer_ > 40)
                dialog->reject();
            return;
        }
        seen.append({dialog->acceptMode(), dialog->nameFilters(), dialog->selectedNameFilter(),
                     dialog->defaultSuffix(), dialog->parentWidget()});
        answered_ = dialog;
        polls_since_answer_ = 0;
        connect(dialog, &QDialog::accepted, this, [this, dialog] {
            ++accepted;
            chosen = dialog->selectedFiles();
            if (on_accepted_)
                on_accepted_();
        });
        if (path_.isEmpty()) {
            dialog->reject();
            return;
        }
        if (!typed_folder_.isEmpty()) {
            auto *entry = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            if (entry == nullptr) {
                dialog->reject();
                return;
            }
            dialog->setDirectory(typed_folder_);
            entry->setFocus();
            entry->clear();
            QTest::keyClicks(entry, path_);
            // The dialog's own accepting button, as the user clicks it after typing.
            auto *buttons = dialog->findChild<QDialogButtonBox *>();
            QAbstractButton *open = buttons == nullptr ? nullptr : buttons->buttons().value(0);
            for (QAbstractButton *button :
                 buttons ? buttons->buttons() : QList<QAbstractButton *>{}) {
                if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
                    open = button;
            }
            if (open != nullptr)
                QMetaObject::invokeMethod(
                    open, [open] { QTest::mouseClick(open, Qt::LeftButton); },
                    Qt::QueuedConnection);
            return;
        }
        dialog->selectFile(path_);
        // Queued, so that a question the dialog asks on accepting runs in a loop where this
        // timer can fire again.
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    }

    QString path_;
    std::function<void()> on_accepted_;
    QTimer timer_;
    QPointer<QFileDialog> answered_;
    int polls_since_answer_ = 0;
    QString typed_folder_;
};
