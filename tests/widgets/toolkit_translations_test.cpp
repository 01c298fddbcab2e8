/*
 * Installs the toolkit's translations once for the whole run, then, for each row, builds a fresh
 * shown editor and reads the title and button texts of the first modal dialog that one of its
 * commands opens. The command blocks inside the dialog's own event loop, so button_texts_of polls
 * with a timer from within that loop. On the first tick that finds a modal widget, it records the
 * texts and rejects the dialog, which lets the command return.
 */
#include "app/text_editor.h"
#include "platform/toolkit_translations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

// The toolkit's own dialogs speak Chinese once its translations are installed, as the
// program installs them at start; the program's own texts stay as they are.
class ToolkitTranslationsTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QMainWindow> main_window;
    std::unique_ptr<TextEditor> editor;

    // The texts of the buttons of the first modal dialog that opens while the command runs;
    // the dialog is then cancelled.
    QStringList button_texts_of(const std::function<void()> &command)
    {
        QStringList texts;
        QTimer poll;
        // Captures by reference: the lambda runs inside the dialog's event loop while command() is
        // still on the stack, so texts and poll are alive.
        connect(&poll, &QTimer::timeout, this, [&] {
            QWidget *dialog = QApplication::activeModalWidget();
            if (dialog == nullptr)
                return;
            // Stopped first, so that later ticks do not read the same dialog again or a second
            // one.
            poll.stop();
            texts.append(dialog->windowTitle());
            // The title comes first, then every button in each button box in the box's order,
            // which is the order the expected lists use.
            for (const QDialogButtonBox *box : dialog->findChildren<QDialogButtonBox *>()) {
                for (const QAbstractButton *button : box->buttons())
                    texts.append(button->text());
            }
            if (auto *question = qobject_cast<QMessageBox *>(dialog))
                question->reject();
            else
                qobject_cast<QDialog *>(dialog)->reject();
        });
        // Started before the command, because the command does not return until the dialog has
        // been closed.
        poll.start(5);
        command();
        return texts;
    }

private Q_SLOTS:
    void initTestCase() { install_toolkit_translations(*qApp); }

    void init()
    {
        main_window = std::make_unique<QMainWindow>();
        editor = std::make_unique<TextEditor>(main_window.get());
        main_window->show();
    }

    void cleanup()
    {
        // The editor is destroyed before the main window it was constructed with.
        editor.reset();
        main_window.reset();
    }

    void dialogs_read_chinese_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QStringList>("texts");
        // The row's number indexes the command array in the test: 0 is the exit question, 1 opens
        // a file and 2 saves one.
        QTest::newRow("exit question: program's title, toolkit's buttons")
            << 0 << QStringList{u"退出"_qs, u"确定"_qs, u"取消"_qs};
        QTest::newRow("open dialog") << 1 << QStringList{u"打开"_qs, u"打开(&O)"_qs, u"取消"_qs};
        QTest::newRow("save dialog") << 2 << QStringList{u"另存为"_qs, u"保存(&S)"_qs, u"取消"_qs};
    }

    void dialogs_read_chinese()
    {
        QFETCH(int, command);
        QFETCH(QStringList, texts);
#ifdef Q_OS_WIN
        // Only row 0's dialog is a Qt widget on Windows, so the file-dialog rows are skipped
        // there.
        if (command != 0)
            QSKIP("Windows' own file dialog is no Qt widget to read; the package's end-to-end "
                  "run drives it");
#endif
        const std::function<void()> commands[] = {[this] { editor->exit_editor(); },
                                                  [this] { editor->open_file(); },
                                                  [this] { editor->save_file(); }};
        QCOMPARE(button_texts_of(commands[command]), texts);
    }
};

QTEST_MAIN(ToolkitTranslationsTest)
#include "toolkit_translations_test.moc"
