/*
 * Tests the find window itself: its title, size, placement over the main window, colours, fonts
 * and the layout of its label, entry and button row. It also covers how the controls, Escape, the
 * right-click menu and the copy and paste commands act. Each test builds a FindFixture, opens
 * windows through open_find_window, and uses use_control to drive a window's entry or buttons as a
 * user would. Several tests open a second window or close the newest one and flush deferred
 * deletions. They check that every control acts through the newest window's entry and does nothing
 * once that window is gone.
 */
#include "find_fixture.h"

#include "ui/centred_placement.h"

#include <QClipboard>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QWindow>

namespace {

const QString sample = QStringLiteral("cat one\ncat two\ncat three\ndog");

// Starts one of the find window's controls as the user would.
void use_control(QWidget *window, const QString &control)
{
    // The window's first line edit takes Return. Every other control is looked up among the push
    // buttons by its visible text, and an unknown name fails the test.
    auto *entry = window->findChild<QLineEdit *>();
    if (control == QLatin1String("Return")) {
        QTest::keyClick(entry, Qt::Key_Return);
        return;
    }
    for (QPushButton *button : window->findChildren<QPushButton *>()) {
        if (button->text() == control) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no control ") + control));
}

// Gives a data function one row per control, so a test runs once for each of the three buttons and
// once for Return in the entry.
void add_control_rows()
{
    QTest::addColumn<QString>("control");
    // clang-format off
    QTest::newRow("上一个") << QStringLiteral("上一个");
    QTest::newRow("查找") << QStringLiteral("查找");
    QTest::newRow("下一个") << QStringLiteral("下一个");
    QTest::newRow("Return") << QStringLiteral("Return");
    // clang-format on
}

}  // namespace

class FindWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Clears the clipboard before each test, so a value left by one test cannot satisfy another
    // test's comparison.
    void init() { QGuiApplication::clipboard()->clear(); }

    void opens_a_window_over_the_main_window()
    {
        FindFixture fixture;
        // An odd offset and size, so centring is checked with values that do not split evenly.
        fixture.main_window.move(130, 75);
        fixture.main_window.resize(701, 503);
        QWidget *window = fixture.open_find_window();
        TextEditor &editor = fixture.editor;
        const FindWindow &find = editor.find_window();

        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->windowTitle(), QStringLiteral("查找"));
        QCOMPARE(window->size(), QSize(400, 140));
        // The inside of the window, like the main window's area, is what is centred.
        QCOMPARE(window->geometry().topLeft(),
                 centred_position(main_window_area(&fixture.main_window), QSize(400, 140)));
        // The find window is a separate top-level window, not modal, with the main window as its
        // transient parent.
        QVERIFY(window->isWindow());
        QVERIFY(!window->isModal());
        QCOMPARE(window->windowHandle()->transientParent(), fixture.main_window.windowHandle());
        QCOMPARE(window->palette().color(QPalette::Window), QColor(editor.bg_window));

        QCOMPARE(find.label()->text(), QStringLiteral("查找:"));
        QCOMPARE(find.label()->font(), editor.menu_font);
        QVERIFY(find.entry()->text().isEmpty());
        QCOMPARE(find.entry()->font(), editor.menu_font);
        QCOMPARE(find.entry()->palette().color(QPalette::Base), QColor(editor.bg_editor));
        QCOMPARE(find.entry()->palette().color(QPalette::Text), QColor(editor.fg_text));
        // The entry receives focus once the window is shown; QTRY_VERIFY waits for that.
        QTRY_VERIFY(find.entry()->hasFocus());

        // 30 average characters of the entry's font, plus its frame; less only where the
        // window is narrower.
        const int characters = QFontMetrics(editor.menu_font).averageCharWidth() * 30;
        // The size hint must cover 30 average characters and may exceed them by no more than the
        // style's frame allowance.
        const int entry_width = find.entry()->sizeHint().width();
        QVERIFY(entry_width >= characters);
#ifdef Q_OS_WIN
        // The Windows style gives a line edit wider inner margins than Fusion does.
        constexpr int frame_allowance = 32;
#else
        constexpr int frame_allowance = 16;
#endif
        QVERIFY2(entry_width <= characters + frame_allowance,
                 qPrintable(QStringLiteral("%1 for %2").arg(entry_width).arg(characters)));
        // The entry keeps its hint width, clipped to the 400-pixel window.
        QCOMPARE(find.entry()->width(), qMin(entry_width, 400));

        QCOMPARE(find.previous_button()->text(), QStringLiteral("上一个"));
        QCOMPARE(find.find_button()->text(), QStringLiteral("查找"));
        QCOMPARE(find.next_button()->text(), QStringLiteral("下一个"));
        QCOMPARE(find.previous_button()->parentWidget(), find.button_frame());
        // Inside the button frame there are 5 pixels before the first button and 10 between
        // neighbours. The 5 pixels after the last button set the frame's width.
        QCOMPARE(find.previous_button()->x(), 5);
        QCOMPARE(find.find_button()->x(), find.previous_button()->geometry().right() + 1 + 10);
        QCOMPARE(find.next_button()->x(), find.find_button()->geometry().right() + 1 + 10);
        QCOMPARE(find.button_frame()->width(), find.next_button()->geometry().right() + 1 + 5);
    }

    // The rows keep their sizes, stacked from the top with 5 pixels around each, centred;
    // a row wider than the window takes the window's width.
    void rows_stay_at_the_top_centred_data()
    {
        // Three sizes: the opening 400 by 140, larger both ways, and narrower than the entry's
        // hint so that its width gets clipped.
        QTest::addColumn<QSize>("size");
        QTest::newRow("as opened") << QSize(400, 140);
        QTest::newRow("wider and taller") << QSize(701, 400);
        QTest::newRow("narrower") << QSize(300, 140);
    }

    void rows_stay_at_the_top_centred()
    {
        QFETCH(QSize, size);
        FindFixture fixture;
        QWidget *window = fixture.open_find_window();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        TextEditor &editor = fixture.editor;
        const FindWindow &find = editor.find_window();
        const QList<QWidget *> rows{find.label(), find.entry(), find.button_frame()};

        window->resize(size);
        // The resize may not take effect immediately, so the size is polled before the layout is
        // checked.
        QTRY_COMPARE(window->size(), size);
        // Bottom edge of the space used by the rows so far; the first row starts 5 pixels below 0.
        int top = 0;
        for (QWidget *row : rows) {
            const QRect geometry = row->geometry();
            // A layout never goes below the minimum size, which the Windows style makes a
            // pixel taller than the hint for a line edit.
            const QSize hint = row->sizeHint().expandedTo(row->minimumSizeHint());
            // A row's width is its hint clipped to the window width, and its height is always the
            // hint height.
            QCOMPARE(geometry.size(), QSize(qMin(hint.width(), size.width()), hint.height()));
            QCOMPARE(geometry.top(), top + 5);
            top = geometry.bottom() + 1 + 5;
            // With equal margins, 2*center+1 is within one pixel of the window width. For example,
            // a 300-wide row at x 50 in a 400-wide window has center 199, and 199*2+1 is 399. The
            // allowance of 2 also admits a one-pixel uneven split.
            QVERIFY2(qAbs(geometry.center().x() * 2 + 1 - size.width()) <= 2,
                     row->metaObject()->className());
        }
    }

    void escape_leaves_the_window_open()
    {
        FindFixture fixture(sample);
        QWidget *window = fixture.open_find_window(QStringLiteral("cat"));
        QTest::keyClick(fixture.editor.find_window().entry(), Qt::Key_Escape);
        QVERIFY(window->isVisible());
        QCOMPARE(fixture.editor.find_window().entry()->text(), QStringLiteral("cat"));
        // Escape neither closes the window nor clears the entry. It also starts no search, so no
        // matches are stored.
        QVERIFY(fixture.editor.find_state().matches.isEmpty());
    }

    // Every window's controls read the newest window's entry.
    void an_older_window_acts_on_the_newest_entry_data() { add_control_rows(); }

    void an_older_window_acts_on_the_newest_entry()
    {
        QFETCH(QString, control);
        FindFixture fixture(sample);
        // Two windows are open at once: the older holds "cat" and the newer holds "dog", and the
        // newer is then minimized.
        QWidget *older = fixture.open_find_window(QStringLiteral("cat"));
        QWidget *newer = fixture.open_find_window(QStringLiteral("dog"));
        QVERIFY(older->isVisible());
        newer->showMinimized();

        // Whichever control is used in the older window, the search uses "dog" from the newest
        // entry and restores the newest window.
        use_control(older, control);
        QCOMPARE(fixture.editor.find_state().search_term, QStringLiteral("dog"));
        QCOMPARE(fixture.highlighted(), QStringLiteral("dog"));
        QVERIFY(!newer->isMinimized());
    }

    void an_older_window_does_nothing_once_the_newest_is_closed_data() { add_control_rows(); }

    void an_older_window_does_nothing_once_the_newest_is_closed()
    {
        QFETCH(QString, control);
        FindFixture fixture(sample);
        QWidget *older = fixture.open_find_window(QStringLiteral("cat"));
        // Find then next leaves index 1 at 2:0, the state the rest of the test expects to survive.
        fixture.editor.execute_find();
        fixture.editor.find_next();
        fixture.open_find_window(QStringLiteral("dog"))->close();
        // Closing only schedules deletion. Flushing it here makes the editor's find window
        // accessors return null before the older window is used.
        FindFixture::process_deletions();
        QVERIFY(!fixture.editor.find_window().window());
        QVERIFY(!fixture.editor.find_window().entry());
        QVERIFY(!fixture.editor.find_window().next_button());

        // With the newest window gone, the older window's control must leave the search on "cat"
        // at index 1.
        use_control(older, control);
        QCOMPARE(fixture.editor.find_state().search_term, QStringLiteral("cat"));
        QCOMPARE(fixture.editor.find_state().current_index, 1);
        QCOMPARE(fixture.highlighted(), QStringLiteral("cat"));
        QCOMPARE(fixture.cursor(), QStringLiteral("2:0"));
    }

    void the_popup_commands_do_nothing_once_the_newest_is_closed()
    {
        FindFixture fixture;
        QWidget *older = fixture.open_find_window(QStringLiteral("old"));
        fixture.open_find_window(QStringLiteral("new"))->close();
        FindFixture::process_deletions();
        // A known clipboard value, so a copy that did run would show as a change.
        QGuiApplication::clipboard()->setText(QStringLiteral("clip"));

        // Neither popup command may touch the clipboard or the surviving older entry.
        fixture.editor.copy_find_text();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("clip"));
        fixture.editor.paste_find_text();
        QCOMPARE(older->findChild<QLineEdit *>()->text(), QStringLiteral("old"));
    }

    void a_new_window_goes_on_with_the_find_state()
    {
        FindFixture fixture(sample);
        fixture.open_find_window(QStringLiteral("cat"));
        fixture.editor.execute_find();
        fixture.editor.find_window().window()->close();
        // Flushing the deletion makes the window fully gone before a new one opens.
        FindFixture::process_deletions();
        // Closing leaves the current match highlighted.
        QCOMPARE(fixture.highlighted(), QStringLiteral("cat"));

        // A new window starts with an empty entry, but the editor's find state is kept.
        QWidget *window = fixture.open_find_window();
        QVERIFY(fixture.editor.find_window().entry()->text().isEmpty());
        QTest::keyClicks(fixture.editor.find_window().entry(), QStringLiteral("cat"));
        // Typing the same term "cat" counts as no change, so next steps from index 0 to 1 instead
        // of starting again.
        use_control(window, QStringLiteral("下一个"));
        QCOMPARE(fixture.editor.find_state().current_index, 1);
        QCOMPARE(fixture.cursor(), QStringLiteral("2:0"));
    }

    void the_right_button_posts_the_find_menu()
    {
        FindFixture fixture;
        fixture.open_find_window(QStringLiteral("term"));
        QLineEdit *entry = fixture.editor.find_window().entry();
        QVERIFY(QTest::qWaitForWindowExposed(entry->window()));
        // The press point is in entry coordinates; the menu is expected to open at that point
        // mapped to global coordinates.
        const QPoint at(20, 5);
        QTest::mousePress(entry, Qt::RightButton, {}, at);
        QTRY_VERIFY(fixture.editor.find_menu->isVisible());
        QCOMPARE(QApplication::activePopupWidget(), fixture.editor.find_menu);
        QCOMPARE(fixture.editor.find_menu->pos(), entry->mapToGlobal(at));
        // Closed here so the popup does not outlive the test.
        fixture.editor.find_menu->close();
    }

    void copy_puts_the_whole_entry_on_the_clipboard_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("selection_start");
        QTest::addColumn<int>("selection_length");

        // clang-format off
        QTest::newRow("nothing selected") << "find me" << -1 << 0;
        QTest::newRow("part selected") << "find me" << 2 << 3;
        // Copy writes the entry text even when it is empty, which replaces "before" with an empty
        // clipboard.
        QTest::newRow("empty entry leaves the clipboard empty") << "" << -1 << 0;
        // clang-format on
    }

    void copy_puts_the_whole_entry_on_the_clipboard()
    {
        QFETCH(QString, text);
        QFETCH(int, selection_start);
        QFETCH(int, selection_length);

        FindFixture fixture;
        fixture.open_find_window(text);
        if (selection_start >= 0)
            fixture.editor.find_window().entry()->setSelection(selection_start, selection_length);
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        fixture.editor.copy_find_text();
        // The whole entry is copied, whatever part of it is selected.
        QCOMPARE(QGuiApplication::clipboard()->text(), text);
    }

    void paste_appends_and_replaces_nothing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("selection_start");
        QTest::addColumn<int>("selection_length");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("result");

        // clang-format off
        QTest::newRow("cursor at the start") << "abc" << -1 << 0 << 0 << "XY" << "abcXY";
        QTest::newRow("text selected") << "abcd" << 1 << 2 << -1 << "XY" << "abcdXY";
        // A negative length selects backwards two characters from column 3.
        QTest::newRow("selected backwards") << "abcd" << 3 << -2 << -1 << "XY" << "abcdXY";
        QTest::newRow("empty entry") << "" << -1 << 0 << 0 << "XY" << "XY";
        // The clipboard stays empty, because init cleared it and this row sets nothing.
        QTest::newRow("empty clipboard changes nothing") << "abc" << 0 << 2 << -1 << "" << "abc";
        QTest::newRow("line feeds are kept") << "x" << -1 << 0 << 1 << "\ny" << "x\ny";
        // clang-format on
    }

    void paste_appends_and_replaces_nothing()
    {
        QFETCH(QString, text);
        QFETCH(int, selection_start);
        QFETCH(int, selection_length);
        QFETCH(int, cursor);
        QFETCH(QString, clipboard);
        QFETCH(QString, result);

        FindFixture fixture;
        fixture.open_find_window(text);
        QLineEdit *entry = fixture.editor.find_window().entry();
        if (selection_start >= 0)
            entry->setSelection(selection_start, selection_length);
        else
            entry->setCursorPosition(cursor);
        // Recorded before pasting, to show that paste moves neither the selection nor the cursor.
        const QString selected = entry->selectedText();
        const int cursor_before = entry->cursorPosition();
        if (!clipboard.isEmpty())
            QGuiApplication::clipboard()->setText(clipboard);

        fixture.editor.paste_find_text();
        QCOMPARE(entry->text(), result);
        // The entry's own cursor and selection stay where they were.
        QCOMPARE(entry->selectedText(), selected);
        QCOMPARE(entry->cursorPosition(), cursor_before);
    }

    void a_pasted_line_feed_matches_a_line_end()
    {
        FindFixture fixture(QStringLiteral("ax\nyb\nx\nz"));
        // Paste appends "\ny" to this "x", giving the term "x\ny" with its line feed kept.
        fixture.open_find_window(QStringLiteral("x"));
        QGuiApplication::clipboard()->setText(QStringLiteral("\ny"));
        fixture.editor.paste_find_text();
        QTest::keyClick(fixture.editor.find_window().entry(), Qt::Key_Return);
        QCOMPARE(fixture.editor.find_state().matches.size(), 1);
        QCOMPARE(fixture.highlighted(), QStringLiteral("x\ny"));
        QCOMPARE(fixture.cursor(), QStringLiteral("1:1"));
    }
};

QTEST_MAIN(FindWindowTest)
#include "find_window_test.moc"
