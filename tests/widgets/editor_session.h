#pragma once

// A shown editor with helpers that answer its modal dialogs from a timer and check the
// invariants that every command must keep, for tests that drive it through many commands.

#include "app/text_editor.h"
#include "file_dialog_answer.h"
#include "support/text_position_testing.h"
#include "text/view/text_area.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <QTemporaryDir>

#include <functional>
#include <memory>

// While it lives, "lp" is a script that records its arguments, one a line, so that a test
// sees what a print command handed over without a print system.
class StandInLp
{
public:
    StandInLp()
    {
        const QString script = folder_.filePath(QStringLiteral("lp"));
        QFile file(script);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write("#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$0.args\"\n") < 0)
            qFatal("cannot write the stand-in lp");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther |
                            QFile::ExeOther);
        // Open to everyone, so that a call made as an unprivileged user is recorded too.
        QFile::setPermissions(folder_.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                  QFile::ExeOwner | QFile::ReadOther |
                                                  QFile::WriteOther | QFile::ExeOther);
        qputenv("PATH", QFile::encodeName(folder_.path()));
    }
    StandInLp(const StandInLp &) = delete;
    StandInLp &operator=(const StandInLp &) = delete;
    ~StandInLp() { qputenv("PATH", old_path_); }

    // The arguments of every call so far, one a line.
    QByteArray arguments() const
    {
        QFile file(folder_.filePath(QStringLiteral("lp.args")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QByteArray old_path_ = qgetenv("PATH");
    QTemporaryDir folder_;
};

struct EditorSession
{
    std::unique_ptr<QMainWindow> main_window = std::make_unique<QMainWindow>();
    std::unique_ptr<TextEditor> editor = std::make_unique<TextEditor>(main_window.get());

    EditorSession()
    {
        main_window->resize(700, 500);
        main_window->show();
        (void)QTest::qWaitForWindowExposed(main_window.get());
    }
    ~EditorSession()
    {
        editor.reset();
        main_window.reset();
    }

    TextArea *area() const { return editor->text_area; }
    QString text() const { return area()->buffer().whole_text(); }

    // The message boxes that the last open or save showed.
    QList<FailureBoxAnswer::Shown> failures;

    // Both return whether the dialog accepted the path.
    bool open(const QString &path, std::function<void()> on_accepted = {})
    {
        FileDialogAnswer answer(path, std::move(on_accepted));
        editor->open_file();
        failures = answer.failures.shown;
        return answer.accepted == 1;
    }
    bool save(const QString &path, std::function<void()> on_accepted = {})
    {
        FileDialogAnswer answer(path, std::move(on_accepted));
        editor->save_file();
        failures = answer.failures.shown;
        return answer.accepted == 1;
    }

    // Runs a font command and answers its dialog: the entry's text replaced as an input
    // method commits it, then Return; a dialog still open after that (a rejected size) is
    // cancelled. A watchdog closes whatever stays open. Returns whether the dialog was seen.
    bool answer_font_dialog(void (TextEditor::*command)(), const QString &input, bool cancel)
    {
        bool answered = false;
        int polls = 0;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget *dialog = QApplication::activeModalWidget();
            if (!dialog || (QApplication::activeWindow() != dialog && ++polls < 20))
                return;
            poll.stop();
            answered = true;
            QPointer<QWidget> alive = dialog;
            auto *entry = dialog->findChild<QLineEdit *>(QStringLiteral("entry"));
            if (cancel || entry == nullptr) {
                QTest::keyClick(dialog, Qt::Key_Escape);
            } else {
                entry->clear();
                QInputMethodEvent commit;
                commit.setCommitString(input);
                QApplication::sendEvent(entry, &commit);
                QTest::keyClick(entry, Qt::Key_Return);
            }
            if (alive) {
                if (auto *button = alive->findChild<QPushButton *>(QStringLiteral("btn_cancel")))
                    button->click();
            }
        });
        poll.start(2);
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [this] {
            for (QWidget *window : QApplication::topLevelWidgets())
                if (window->isModal() && window != main_window.get())
                    window->close();
        });
        watchdog.start(10000);
        (editor.get()->*command)();
        return answered;
    }

    // Empty while every invariant holds, otherwise what is wrong.
    QString broken_invariant() const
    {
        const TextBuffer &buffer = area()->buffer();
        const auto name = [](TextPosition p) {
            return QStringLiteral("%1:%2").arg(p.line).arg(p.column);
        };
        const auto exists = [&](TextPosition p) {
            return p == buffer.end_of_text() ||
                   (p.line >= 1 && p.line <= buffer.line_count() && p.column >= 0 &&
                    p.column <= buffer.line_length(p.line));
        };
        if (buffer.line_count() < 1)
            return QStringLiteral("no line");
        const TextPosition caret = area()->cursor_position();
        if (!exists(caret) || buffer.end_of_last_line() < caret)
            return QStringLiteral("caret at %1").arg(name(caret));
        if (caret.line <= buffer.line_count() && caret.column > 0 &&
            caret.column == buffer.line_length(caret.line) &&
            buffer.line_text(caret.line).endsWith(QLatin1Char('\r')))
            return QStringLiteral("caret between CR and LF at %1").arg(name(caret));

        const auto check_ranges = [&](const QList<TextRange> &ranges, const char *what) {
            TextPosition previous_end{1, 0};
            for (const TextRange &range : ranges) {
                if (!exists(range.start) || !exists(range.end) || range.is_empty() ||
                    range.start < previous_end)
                    return QStringLiteral("%1 range %2-%3 after %4")
                        .arg(QLatin1String(what), name(range.start), name(range.end),
                             name(previous_end));
                previous_end = range.end;
            }
            return QString();
        };
        if (QString broken = check_ranges(area()->selection_ranges(), "selection");
            !broken.isEmpty())
            return broken;
        if (QString broken = check_ranges(area()->highlight_ranges(), "highlight");
            !broken.isEmpty())
            return broken;
        if (area()->has_selection() != !area()->selection_ranges().isEmpty())
            return QStringLiteral("has_selection disagrees with the ranges");

        const int index = editor->find_state().current_index;
        if (editor->find_state().matches.isEmpty()
                ? index != -1
                : (index < 0 || index >= editor->find_state().matches.size()))
            return QStringLiteral("find index %1 of %2 matches")
                .arg(index)
                .arg(editor->find_state().matches.size());

        const QFont &font = editor->custom_font;
        if (editor->current_font_family != font.family() ||
            editor->current_font_size != font.pointSize() ||
            area()->font().family() != font.family() ||
            area()->font().pointSize() != font.pointSize())
            return QStringLiteral("font fields %1 %2 pt, font %3 %4 pt, area %5 %6 pt")
                .arg(editor->current_font_family.left(40))
                .arg(editor->current_font_size)
                .arg(font.family().left(40))
                .arg(font.pointSize())
                .arg(area()->font().family().left(40))
                .arg(area()->font().pointSize());
        return QString();
    }
};
