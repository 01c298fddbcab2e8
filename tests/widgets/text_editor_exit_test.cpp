#include "app/text_editor.h"
#include "support/editor_fixture.h"
#include "support/text_position_testing.h"
#include "text/view/text_area.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

// "退出": the question box, and what each answer does to the running program.
class TextEditorExitTest : public QObject, private EditorFixture
{
    Q_OBJECT

private:
    // What the box showed when it was answered.
    struct Seen
    {
        bool shown = false;
        QString title;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton default_button = QMessageBox::NoButton;
        QWidget *parent = nullptr;
        bool modal = false;
    };

    // Answers the modal box as soon as it shows, polling from the event loop.
    static void answer_when_shown(Seen *seen, const std::function<void(QMessageBox *)> &answer)
    {
        QTimer::singleShot(10, qApp, [seen, answer] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) {
                answer_when_shown(seen, answer);
                return;
            }
            seen->shown = true;
            seen->title = box->windowTitle();
            seen->text = box->text();
            seen->icon = box->icon();
            seen->buttons = box->standardButtons();
            seen->default_button = box->standardButton(box->defaultButton());
            seen->parent = box->parentWidget();
            seen->modal = box->isModal();
            answer(box);
        });
    }

    QAction *exit_item() const { return editor->file_menu->actions().constLast(); }

private Q_SLOTS:
    void init()
    {
        QVERIFY(open_editor(Shown::exposed));
    }

    void cleanup() { close_editor(); }

    void answers_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("ends");
        QTest::newRow("OK clicked") << "ok" << true;
        QTest::newRow("Return takes the default, OK") << "return" << true;
        QTest::newRow("Cancel clicked") << "cancel" << false;
        QTest::newRow("Escape") << "escape" << false;
        QTest::newRow("box closed") << "close" << false;
    }

    // OK leaves the event loop with status 0; any other answer leaves everything as it
    // was and the loop running.
    void answers()
    {
        QFETCH(QString, answer);
        QFETCH(bool, ends);
        QCOMPARE(exit_item()->text(), QStringLiteral("退出"));
        editor->text_area->set_text(QStringLiteral("unsaved text"));
        editor->text_area->set_cursor_position({1, 3});
        editor->text_area->add_selection({1, 0}, {1, 3});

        Seen seen;
        answer_when_shown(&seen, [answer](QMessageBox *box) {
            if (answer == QLatin1String("ok"))
                box->button(QMessageBox::Ok)->click();
            else if (answer == QLatin1String("return"))
                QTest::keyClick(box, Qt::Key_Return);
            else if (answer == QLatin1String("cancel"))
                box->button(QMessageBox::Cancel)->click();
            else if (answer == QLatin1String("escape"))
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->close();
        });
        // The application's own loop, as the program runs it. Once the program has asked
        // to leave it, any further loop returns at once with -1: that tells whether the
        // program is still running after the question (7).
        QTimer::singleShot(0, this, [&] {
            exit_item()->trigger();
            QEventLoop probe;
            QTimer::singleShot(0, &probe, [&] { probe.exit(1); });
            if (probe.exec() == 1)
                QCoreApplication::exit(7);
        });
        const int status = QCoreApplication::exec();

        QVERIFY(seen.shown);
        QCOMPARE(seen.title, QStringLiteral("退出"));
        QCOMPARE(seen.text, QStringLiteral("你确定要退出吗？"));
        QCOMPARE(seen.icon, QMessageBox::Question);
        QCOMPARE(seen.buttons, QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(seen.default_button, QMessageBox::Ok);
        QCOMPARE(seen.parent, main_window.get());
        QVERIFY(seen.modal);

        QCOMPARE(status, ends ? 0 : 7);
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QCOMPARE(editor->text_area->buffer().whole_text(), QStringLiteral("unsaved text\n"));
        QCOMPARE(editor->text_area->cursor_position(), (TextPosition{1, 3}));
        QCOMPARE(editor->text_area->selection_ranges(),
                 (QList<TextRange>{TextRange{{1, 0}, {1, 3}}}));
    }
};

QTEST_MAIN(TextEditorExitTest)
#include "text_editor_exit_test.moc"
