/*
 * Drives the editing area's pop-up menu through real input: presses go to the main window's window
 * handle, items are clicked with the pointer, and caret and selection are built with key presses.
 * init opens the editor shown with the text focused and clears the clipboard, and cleanup closes
 * it, so each row starts from an empty clipboard. The tests then compare the text, the clipboard,
 * the caret and the selection with what each row expects.
 */
#include "app/text_editor.h"
#include "support/editor_fixture.h"
#include "support/text_position_testing.h"
#include "text/view/text_area.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>

#include <memory>

// The editing area's pop-up menu: where a right-button press posts it, and its three
// clipboard commands chosen with the pointer.
class TextEditorContextMenuTest : public QObject, private EditorFixture
{
    Q_OBJECT

private:
    // A right-button press as the window system delivers it, at a point of a widget.
    void right_press(QWidget *widget, QPoint point)
    {
        // Only a press is sent, with no release. Because the event goes to the window handle, the
        // point is mapped into main-window coordinates, and the window finds the widget under it.
        QTest::mousePress(main_window->windowHandle(), Qt::RightButton, {},
                          widget->mapTo(main_window.get(), point));
    }

    // Waits for the menu that the press posted and takes the action whose text equals item; if
    // several match, the last one wins. It left-clicks the centre of that action's geometry and
    // then waits until the menu has hidden.
    void choose(const QString &item)
    {
        QMenu *menu = editor->context_menu;
        QTRY_VERIFY(menu->isVisible());
        QAction *chosen = nullptr;
        for (QAction *action : menu->actions()) {
            if (action->text() == item)
                chosen = action;
        }
        QVERIFY(chosen);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
        QTRY_VERIFY(!menu->isVisible());
    }

    // Puts the caret at a column of line 1 and selects that many characters to its right
    // with Shift+Right, as a user would.
    void place_caret(int column, int selected)
    {
        // The caret is set directly, and only the selection is made with keys. For example,
        // place_caret(0, 5) on "alpha beta" selects "alpha" and leaves the caret at column 5, as
        // in the row "copy a selection".
        editor->text_area->set_cursor_position({1, column});
        for (int i = 0; i < selected; ++i)
            QTest::keyClick(editor->text_area, Qt::Key_Right, Qt::ShiftModifier);
    }

    // whole_text includes the terminating line feed, which is why every expected text here ends in
    // "\n".
    QString text() const { return editor->text_area->buffer().whole_text(); }

private Q_SLOTS:
    void init()
    {
        // Clearing the clipboard gives rows with an empty clipboard column a truly empty
        // clipboard, and keeps one row's clipboard from reaching the next.
        QVERIFY(open_editor(Shown::text_focused));
        QGuiApplication::clipboard()->clear();
    }

    void cleanup() { close_editor(); }

    void menu_posted_at_the_pointer_data()
    {
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("double_click");
        QTest::newRow("nothing selected") << 0 << false;
        QTest::newRow("text selected") << 4 << false;
        // The second press of a double click would select a word in the text.
        QTest::newRow("double click, text selected") << 4 << true;
    }

    // A press far from the caret posts the menu there and moves neither the caret nor
    // the selection.
    void menu_posted_at_the_pointer()
    {
        QFETCH(int, selected);
        QFETCH(bool, double_click);
        editor->text_area->set_text(QStringLiteral("first line\nsecond line\nthird line"));
        // The caret and selection saved here must come through both the press and the Escape
        // unchanged.
        place_caret(2, selected);
        const TextPosition caret = editor->text_area->cursor_position();
        const QList<TextRange> selection = editor->text_area->selection_ranges();
        // A selection of four characters gives exactly one range, and none is made when nothing is
        // selected.
        QCOMPARE(selection.size(), selected ? 1 : 0);

        const QPoint point(400, 300);
        if (double_click)
            QTest::mouseDClick(editor->text_area->viewport(), Qt::RightButton, {},
                               editor->text_area->cursor_rect({2, 3}).center());
        else
            right_press(editor->text_area->viewport(), point);
        QTRY_VERIFY(editor->context_menu->isVisible());
        // The menu's top-left corner must be the press point in global coordinates.
        if (!double_click)
            QCOMPARE(editor->context_menu->pos(),
                     editor->text_area->viewport()->mapToGlobal(point));
        QCOMPARE(editor->text_area->cursor_position(), caret);
        QCOMPARE(editor->text_area->selection_ranges(), selection);

        // Escape dismisses the menu without choosing anything, so the text keeps the line feed
        // that set_text added, and the caret and selection stay as they were.
        QTest::keyClick(editor->context_menu, Qt::Key_Escape);
        QTRY_VERIFY(!editor->context_menu->isVisible());
        QCOMPARE(text(), QStringLiteral("first line\nsecond line\nthird line\n"));
        QCOMPARE(editor->text_area->cursor_position(), caret);
        QCOMPARE(editor->text_area->selection_ranges(), selection);
    }

    // Four widgets that are not the text, each hit with the right button, and the text itself hit
    // with the other two buttons; none of these may post a menu.
    void no_menu_outside_the_text_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::newRow("scrollbar") << "scrollbar" << Qt::RightButton;
        QTest::newRow("strip above") << "top_padding" << Qt::RightButton;
        QTest::newRow("margin") << "outer_frame" << Qt::RightButton;
        QTest::newRow("border") << "inner_frame_border" << Qt::RightButton;
        QTest::newRow("left button on the text") << "text_area" << Qt::LeftButton;
        QTest::newRow("middle button on the text") << "text_area" << Qt::MiddleButton;
    }

    void no_menu_outside_the_text()
    {
        QFETCH(QString, where);
        QFETCH(Qt::MouseButton, button);
        QWidget *widget = editor->text_area->viewport();
        // The default widget is the text's viewport; the other rows name editor members.
        if (where == QLatin1String("scrollbar"))
            widget = editor->scrollbar;
        else if (where == QLatin1String("top_padding"))
            widget = editor->top_padding;
        else if (where == QLatin1String("outer_frame"))
            widget = editor->outer_frame;
        else if (where == QLatin1String("inner_frame_border"))
            widget = editor->inner_frame_border;
        // Points on the margin and the line themselves, not on what lies inside them.
        const QPoint point =
            where == QLatin1String("text_area") || where == QLatin1String("scrollbar")
                ? QPoint(widget->width() / 2, widget->height() / 2)
                : QPoint(widget->width() / 2, 0);
        // Press and release are both delivered through the window handle, as in right_press.
        QTest::mousePress(main_window->windowHandle(), button, {},
                          widget->mapTo(main_window.get(), point));
        QTest::mouseRelease(main_window->windowHandle(), button, {},
                            widget->mapTo(main_window.get(), point));
        // There is nothing to wait for when no menu appears, so a fixed pause gives a wrongly
        // posted menu time to show.
        QTest::qWait(50);
        // No active popup widget means neither this menu nor any other pop-up is open.
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
    }

    // The clipboard column is the content set before the press, and an empty string leaves the
    // clipboard as init cleared it.
    void clipboard_commands_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("clipboard");  // "<image>": an image and no text
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("expected_text");
        QTest::addColumn<QString>("expected_clipboard");
        QTest::addColumn<TextPosition>("expected_caret");
        QTest::addColumn<bool>("still_selected");

        // The text is "alpha beta".
        QTest::newRow("copy a selection") << 0 << 5 << "old"
                                          << "复制"
                                          << "alpha beta\n"
                                          << "alpha" << TextPosition{1, 5} << true;
        // Copy with nothing selected leaves the earlier clipboard content in place.
        QTest::newRow("copy nothing selected") << 3 << 0 << "old"
                                               << "复制"
                                               << "alpha beta\n"
                                               << "old" << TextPosition{1, 3} << false;
        // Copy with nothing selected leaves the clipboard empty.
        QTest::newRow("copy nothing to an empty clipboard") << 3 << 0 << ""
                                                            << "复制"
                                                            << "alpha beta\n"
                                                            << "" << TextPosition{1, 3} << false;
        // Cut of columns 6 to 10 removes "beta" and leaves "alpha " with the caret at column 6.
        QTest::newRow("cut a selection") << 6 << 4 << "old"
                                         << "剪切"
                                         << "alpha \n"
                                         << "beta" << TextPosition{1, 6} << false;
        // Cut with nothing selected changes neither the text nor the clipboard.
        QTest::newRow("cut nothing selected") << 6 << 0 << "old"
                                              << "剪切"
                                              << "alpha beta\n"
                                              << "old" << TextPosition{1, 6} << false;
        // Pasting "X" at column 5 gives "alphaX beta" and moves the caret past the insert, to
        // column 6.
        QTest::newRow("paste at the caret") << 5 << 0 << "X"
                                            << "粘贴"
                                            << "alphaX beta\n"
                                            << "X" << TextPosition{1, 6} << false;
        // The selection of columns 0 to 5 ("alpha") is replaced, leaving the caret after "X" at
        // column 1.
        QTest::newRow("paste over a selection") << 0 << 5 << "X"
                                                << "粘贴"
                                                << "X beta\n"
                                                << "X" << TextPosition{1, 1} << false;
        QTest::newRow("paste several lines") << 0 << 0 << "one\ntwo "
                                             << "粘贴"
                                             << "one\ntwo alpha beta\n"
                                             << "one\ntwo " << TextPosition{2, 4} << false;
        // An empty clipboard inserts nothing, and the selection survives with the caret at its
        // end, column 5.
        QTest::newRow("paste from an empty clipboard") << 0 << 5 << ""
                                                       << "粘贴"
                                                       << "alpha beta\n"
                                                       << "" << TextPosition{1, 5} << true;
        // The clipboard's text is empty because it holds only image data, so the paste inserts
        // nothing.
        QTest::newRow("paste from a clipboard without text") << 2 << 0 << "<image>"
                                                             << "粘贴"
                                                             << "alpha beta\n"
                                                             << "" << TextPosition{1, 2} << false;
    }

    // The press is far from the caret: the commands act at the caret, not at the pointer.
    void clipboard_commands()
    {
        QFETCH(int, column);
        QFETCH(int, selected);
        QFETCH(QString, clipboard);
        QFETCH(QString, item);
        QFETCH(QString, expected_text);
        QFETCH(QString, expected_clipboard);
        QFETCH(TextPosition, expected_caret);
        QFETCH(bool, still_selected);

        // The clipboard takes ownership of the QMimeData passed to setMimeData. The entry holds a
        // few bytes under the image/png type and no text.
        if (clipboard == QLatin1String("<image>")) {
            auto *data = new QMimeData;
            data->setData(QStringLiteral("image/png"), QByteArray("\x89PNG", 4));
            QGuiApplication::clipboard()->setMimeData(data);
        } else if (!clipboard.isEmpty()) {
            QGuiApplication::clipboard()->setText(clipboard);
        }
        editor->text_area->set_text(QStringLiteral("alpha beta"));
        place_caret(column, selected);

        // The press is below and right of the text, so a command acting at the pointer instead of
        // the caret would give a different result.
        right_press(editor->text_area->viewport(), QPoint(500, 400));
        choose(item);

        QCOMPARE(text(), expected_text);
        QCOMPARE(QGuiApplication::clipboard()->text(), expected_clipboard);
        QCOMPARE(editor->text_area->cursor_position(), expected_caret);
        QCOMPARE(editor->text_area->has_selection(), still_selected);
    }

    void cut_then_paste_puts_the_text_back_at_the_caret()
    {
        editor->text_area->set_text(QStringLiteral("alpha beta"));
        // This selects "alpha " (six characters), which the cut removes, leaving "beta".
        place_caret(0, 6);
        right_press(editor->text_area->viewport(), QPoint(300, 200));
        choose(QStringLiteral("剪切"));
        QCOMPARE(text(), QStringLiteral("beta\n"));

        // Column 4 is the end of "beta".
        editor->text_area->set_cursor_position({1, 4});
        // The pointer is far from the caret, so the paste result shows that the paste happens at
        // the caret: 4 + 6 gives caret column 10.
        right_press(editor->text_area->viewport(), QPoint(20, 300));
        choose(QStringLiteral("粘贴"));
        QCOMPARE(text(), QStringLiteral("betaalpha \n"));
        QCOMPARE(editor->text_area->cursor_position(), (TextPosition{1, 10}));
    }

    // The standard keys run the same commands.
    void standard_keys_copy_and_paste()
    {
        editor->text_area->set_text(QStringLiteral("alpha beta"));
        place_caret(0, 5);
        // Copy fills the clipboard with the selected "alpha".
        QTest::keySequence(editor->text_area, QKeySequence::Copy);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("alpha"));
        QTest::keyClick(editor->text_area, Qt::Key_End);
        QTest::keySequence(editor->text_area, QKeySequence::Paste);
        QCOMPARE(text(), QStringLiteral("alpha betaalpha\n"));
    }
};

// Generates main, which creates the application and runs each private slot of the test object in
// turn.
QTEST_MAIN(TextEditorContextMenuTest)
#include "text_editor_context_menu_test.moc"
