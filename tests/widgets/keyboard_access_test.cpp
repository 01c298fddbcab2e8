#include "app/text_editor.h"
#include "support/active_dialog.h"
#include "text/view/text_area.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <functional>
#include <memory>

using Command = void (TextEditor::*)();
Q_DECLARE_METATYPE(Command)

// The editor without a mouse and through a screen reader's eyes: Tab into the text, the
// menus from the keyboard, and the names and roles that assistive technology reads.
class KeyboardAccessTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QMainWindow> main_window;
    std::unique_ptr<TextEditor> editor;

    TextArea *area() const { return editor->text_area; }

    static QAccessibleInterface *accessible(QObject *object)
    {
        return QAccessible::queryAccessibleInterface(object);
    }

    // Types a key where the keyboard focus is, or into the active window when nothing has
    // it, as the window system delivers keys.
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QWidget *target = QApplication::focusWidget();
        if (!target)
            target = QApplication::activeWindow();
        QVERIFY(target);
        QTest::keyClick(target, key, modifiers);
    }

    // "编辑" → "全选" with the keyboard: Alt to the bar, Right to "编辑", Down into its
    // menu, Return on its first item.
    void select_all_by_keyboard()
    {
        QTest::keyClick(QApplication::activeWindow(), Qt::Key_Alt);
        QTRY_VERIFY(editor->menu_bar->hasFocus());
        press(Qt::Key_Right);
        press(Qt::Key_Down);
        QTRY_VERIFY(editor->edit_menu->isVisible());
        QTest::keyClick(editor->edit_menu, Qt::Key_Return);
        QTRY_VERIFY(!editor->edit_menu->isVisible());
    }

    // Runs a font command and, once its dialog is active, hands the dialog to the check
    // and cancels it.
    void inspect_dialog(Command command, const std::function<void(QWidget *)> &check)
    {
        const ActiveDialogRun run = with_active_dialog([&] { (editor.get()->*command)(); },
                                                       [&](QWidget *dialog) {
                                                           check(dialog);
                                                           dialog->close();
                                                       },
                                                       main_window.get());
        QVERIFY(run.answered);
    }

private Q_SLOTS:
    void init()
    {
        main_window = std::make_unique<QMainWindow>();
        editor = std::make_unique<TextEditor>(main_window.get());
        main_window->show();
        QVERIFY(QTest::qWaitForWindowActive(main_window.get()));
        QCOMPARE(QApplication::focusWidget(), area());
    }
    void cleanup()
    {
        editor.reset();
        main_window.reset();
    }

    void tab_keys_reach_the_editing_area_data()
    {
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("Tab") << Qt::Key_Tab << Qt::KeyboardModifiers();
        QTest::newRow("Shift+Tab") << Qt::Key_Backtab << Qt::KeyboardModifiers(Qt::ShiftModifier);
    }

    // From a window where the focus has gone nowhere, as after a click on its frame.
    void tab_keys_reach_the_editing_area()
    {
        QFETCH(Qt::Key, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        area()->clearFocus();
        QCOMPARE(QApplication::focusWidget(), nullptr);
        press(key, modifiers);
        QTRY_VERIFY(area()->hasFocus());
        QCOMPARE(area()->buffer().whole_text(), QStringLiteral("\n"));
        // Inside, Tab is typed.
        press(Qt::Key_Tab);
        QCOMPARE(area()->buffer().whole_text(), QStringLiteral("\t\n"));
        QVERIFY(area()->hasFocus());
    }

    void menu_command_by_keyboard_gives_the_focus_back_data()
    {
        QTest::addColumn<bool>("from_text");
        QTest::newRow("from the editing area: back to it") << true;
        QTest::newRow("from nowhere: to the editing area") << false;
    }

    void menu_command_by_keyboard_gives_the_focus_back()
    {
        QFETCH(bool, from_text);
        area()->set_text(QStringLiteral(" one \ntwo"));
        if (!from_text)
            area()->clearFocus();
        select_all_by_keyboard();
        QCOMPARE(area()->selected_text(), QStringLiteral("one\ntwo"));
        QTRY_COMPARE(QApplication::focusWidget(), area());
    }

    void find_entry_is_named_by_its_label()
    {
        editor->find_text();
        QAccessibleInterface *entry = accessible(editor->find_window().entry());
        QVERIFY(entry);
        QCOMPARE(entry->text(QAccessible::Name), QStringLiteral("查找:"));
        QAccessibleInterface *window = accessible(editor->find_window().window());
        QCOMPARE(window->role(), QAccessible::Dialog);
        QCOMPARE(window->text(QAccessible::Name), QStringLiteral("查找"));
        editor->find_window().window()->close();
    }

    void font_dialog_is_a_dialog_with_a_named_entry_data()
    {
        QTest::addColumn<Command>("command");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("entry_name");
        QTest::newRow("family") << &TextEditor::select_font << QStringLiteral("选择字体")
                                << QStringLiteral("字体名称：");
        QTest::newRow("size") << &TextEditor::select_font_size << QStringLiteral("选择字体大小")
                              << QStringLiteral("字体大小（数字）：");
    }

    void font_dialog_is_a_dialog_with_a_named_entry()
    {
        QFETCH(Command, command);
        QFETCH(QString, title);
        QFETCH(QString, entry_name);
        QAccessible::Role role = QAccessible::NoRole;
        QString name;
        QString entry;
        inspect_dialog(command, [&](QWidget *dialog) {
            role = accessible(dialog)->role();
            name = accessible(dialog)->text(QAccessible::Name);
            entry = accessible(dialog->findChild<QLineEdit *>())->text(QAccessible::Name);
        });
        QCOMPARE(role, QAccessible::Dialog);
        QCOMPARE(name, title);
        QCOMPARE(entry, entry_name);
    }
};

QTEST_MAIN(KeyboardAccessTest)
#include "keyboard_access_test.moc"
