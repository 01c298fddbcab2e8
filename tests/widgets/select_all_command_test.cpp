/*
 * Drives the editor's 全选 command through its edit menu entry, then checks the selection it makes,
 * the state it must leave alone, and the copy and cut paths that act on it. The fixture opens the
 * editor with the text area focused before each test and closes it after, so every test sets its
 * own text through area(). Menu entries are found by their visible text, and the pop-up path
 * presses the right mouse button over the text area and clicks the named entry.
 */
#include "app/text_editor.h"
#include "support/editor_fixture.h"
#include "support/text_position_testing.h"
#include "text/view/text_area.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMainWindow>
#include <QMenu>
#include <QScrollBar>
#include <QTest>

#include <memory>

// "全选" selects the trimmed text of every line that is not blank, and leaves the caret, the
// view, the focus and the find highlight alone; the clipboard commands then act on it.
class SelectAllCommandTest : public QObject, private EditorFixture
{
    Q_OBJECT

    static QAction *item(QMenu *menu, const QString &text)
    {
        // Returns the first action whose visible text matches exactly, or nullptr;
        // choose_select_all triggers the result without a check, so it needs the edit menu to have
        // that entry.
        for (QAction *action : menu->actions()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }
    void choose_select_all() { item(editor->edit_menu, u"全选"_qs)->trigger(); }
    void choose_from_pop_up(const QString &text)
    {
        // The press goes to the main window's handle, so the point inside the viewport is mapped
        // into main window coordinates first.
        const QPoint point =
            editor->text_area->viewport()->mapTo(main_window.get(), QPoint(40, 40));
        QTest::mousePress(main_window->windowHandle(), Qt::RightButton, {}, point);
        QMenu *menu = editor->context_menu;
        // The menu shows and closes asynchronously, so both waits poll; the test reads the
        // clipboard only after the menu has closed.
        QTRY_VERIFY(menu->isVisible());
        QAction *action = item(menu, text);
        QVERIFY(action);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        QTRY_VERIFY(!menu->isVisible());
    }
    TextArea *area() const { return editor->text_area; }

private Q_SLOTS:
    void init()
    {
        QVERIFY(open_editor(Shown::text_focused));
        // Clearing first means a clipboard text left by an earlier test cannot satisfy the
        // clipboard comparison.
        QGuiApplication::clipboard()->clear();
    }
    void cleanup() { close_editor(); }

    void caret_view_focus_and_highlight_stay()
    {
        QString text;
        for (int line = 1; line <= 5000; ++line)
            text += u"\u3000 line %1 of a long text\t\n"_qs.arg(line);
        area()->set_text(text);
        area()->set_cursor_position({2500, 7});
        area()->ensure_visible({2500, 7});
        area()->add_highlight({2500, 2}, {2500, 6});
        QScrollBar *view = area()->verticalScrollBar();
        const int scrolled = view->value();
        // A value above zero shows the view really scrolled, so the unchanged value after the
        // command means something.
        QVERIFY(scrolled > 0);

        choose_select_all();
        QCOMPARE(area()->selection_ranges().size(), 5000);
        QCOMPARE(area()->selection_ranges().at(2499), (TextRange{{2500, 2}, {2500, 26}}));
        QCOMPARE(area()->cursor_position(), (TextPosition{2500, 7}));
        QCOMPARE(view->value(), scrolled);
        QVERIFY(area()->hasFocus());
        QCOMPARE(area()->highlight_ranges(), (QList<TextRange>{{{2500, 2}, {2500, 6}}}));
    }

    void replaces_any_earlier_selection_and_repeats_the_same()
    {
        // "  one  " trims to columns 2-5, " two" to 1-4; the tab line and the empty line after the
        // last line feed give no range.
        area()->set_text(u"  one  \n\t\n two\n"_qs);
        area()->set_cursor_position({1, 0});
        for (int i = 0; i < 10; ++i)
            QTest::keyClick(area(), Qt::Key_Right, Qt::ShiftModifier);
        QVERIFY(area()->has_selection());
        const QList<TextRange> trimmed{{{1, 2}, {1, 5}}, {{3, 1}, {3, 4}}};
        choose_select_all();
        QCOMPARE(area()->selection_ranges(), trimmed);
        // A second run yields the same ranges rather than clearing or doubling them.
        choose_select_all();
        QCOMPARE(area()->selection_ranges(), trimmed);
    }

    void nothing_selected_in_blank_text()
    {
        // An ideographic space, a no-break space and a lone carriage return all count as blank,
        // and the earlier selection is dropped.
        area()->set_text(u" \u3000\n\u00A0\n\r\n"_qs);
        area()->add_selection({1, 0}, {3, 1});
        choose_select_all();
        QVERIFY(!area()->has_selection());
    }

    void clipboard_commands_act_on_the_trimmed_lines_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("cut");
        QTest::newRow("copy from the pop-up menu") << u"复制"_qs << false;
        // An empty "how" makes the test use the standard key sequence instead of the pop-up menu.
        QTest::newRow("copy with the standard key") << QString() << false;
        QTest::newRow("cut from the pop-up menu") << u"剪切"_qs << true;
        QTest::newRow("cut with the standard key") << QString() << true;
    }
    void clipboard_commands_act_on_the_trimmed_lines()
    {
        QFETCH(QString, how);
        QFETCH(bool, cut);
        area()->set_text(u"  Hello world  \n\n\u3000\u3000你好。\r\n\t\nlast"_qs);
        choose_select_all();
        if (!how.isEmpty())
            choose_from_pop_up(how);
        else
            QTest::keySequence(area(), cut ? QKeySequence::Cut : QKeySequence::Copy);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"Hello world\n你好。\nlast"_qs);
        // Cutting removes only the trimmed parts, so "    " is the two leading and two trailing
        // spaces of the first line; whole_text ends with a line feed even though the set text did
        // not.
        const QString left = cut ? u"    \n\n\u3000\u3000\r\n\t\n\n"_qs
                                 : u"  Hello world  \n\n\u3000\u3000你好。\r\n\t\nlast\n"_qs;
        QCOMPARE(area()->buffer().whole_text(), left);
    }
};

QTEST_MAIN(SelectAllCommandTest)
#include "select_all_command_test.moc"
