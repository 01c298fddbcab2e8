/*
 * Drives the editor's find commands through a shown FindFixture and checks the find state,
 * highlight and cursor they leave. The run helper turns "command term" strings into an entry text
 * plus a call to execute_find, find_next or find_previous. Table rows can therefore replay a
 * history of commands and then apply one more. Each test builds a fresh fixture on a sample text
 * and opens a find window first, because run writes into its entry. It then compares the stored
 * term, match count, current index, highlighted text and cursor. Other tests cover edits made
 * after a search, literal matching, scrolling, the selection, focus and restoring the window.
 */
#include "find_fixture.h"
#include "support/text_position_testing.h"

#include <QPushButton>

namespace {

const QString sample = QStringLiteral("cat one\ncat two\ncat three\ndog");

// Runs "command term" lines: command is find, next or previous, the rest is the term.
void run(FindFixture &fixture, const QString &line)
{
    // With no space, space is -1 and left(-1) returns the whole line as the command, so a bare
    // "find" searches with an empty entry. Everything after the first space is kept as the term,
    // so "next cat " gives "cat " with its trailing space.
    const qsizetype space = line.indexOf(QLatin1Char(' '));
    const QString command = line.left(space);
    fixture.editor.find_window().entry()->setText(space < 0 ? QString() : line.mid(space + 1));
    if (command == QLatin1String("find"))
        fixture.editor.execute_find();
    else if (command == QLatin1String("next"))
        fixture.editor.find_next();
    else if (command == QLatin1String("previous"))
        fixture.editor.find_previous();
    else
        QFAIL(qPrintable(QStringLiteral("unknown command ") + command));
}

}  // namespace

class FindNavigationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // From each state (no search, nothing found, with matches) each command with an empty,
    // the same or a changed term; the sample has three cats and one dog.
    void commands_follow_the_find_state_data()
    {
        // before lists run lines replayed first. index is the find state's current_index, which is
        // -1 when there is no current match. cursor is written "line:column", as
        // FindFixture::cursor gives it.
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("stored_term");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("highlighted");
        QTest::addColumn<QString>("cursor");

        const QStringList none;
        // clang-format off
        QTest::newRow("no search: find") << none << "find cat" << "cat" << 3 << 0 << "cat" << "1:0";
        // With no earlier search, next acts like find and lands on the first match.
        QTest::newRow("no search: next") << none << "next cat" << "cat" << 3 << 0 << "cat" << "1:0";
        // Previous with no earlier search starts from the end: index 2, the third cat at 3:0.
        QTest::newRow("no search: previous shows the last") << none << "previous cat" << "cat" << 3 << 2 << "cat" << "3:0";
        QTest::newRow("no search: find, one match") << none << "find dog" << "dog" << 1 << 0 << "dog" << "4:0";
        // When nothing is found the term is still stored and the index is -1. The cursor stays
        // where the fixture put it.
        QTest::newRow("no search: find, not there") << none << "find cow" << "cow" << 0 << -1 << "" << "1:0";
        QTest::newRow("no search: find, empty") << none << "find" << "" << 0 << -1 << "" << "1:0";
        QTest::newRow("no search: next, empty") << none << "next" << "" << 0 << -1 << "" << "1:0";

        const QStringList nothing_found{"find cow"};
        // Repeating a term that found nothing finds nothing again, while a changed term is
        // searched afresh.
        QTest::newRow("nothing found: next, same term") << nothing_found << "next cow" << "cow" << 0 << -1 << "" << "1:0";
        QTest::newRow("nothing found: next, changed") << nothing_found << "next cat" << "cat" << 3 << 0 << "cat" << "1:0";
        QTest::newRow("nothing found: previous, changed") << nothing_found << "previous cat" << "cat" << 3 << 2 << "cat" << "3:0";
        // An empty entry leaves the stored term "cow" in place rather than replacing it.
        QTest::newRow("nothing found: previous, empty") << nothing_found << "previous" << "cow" << 0 << -1 << "" << "1:0";
        QTest::newRow("nothing found: find, empty") << nothing_found << "find" << "" << 0 << -1 << "" << "1:0";

        // Find followed by next leaves index 1 at 2:0, and the rows below step from there.
        const QStringList second{"find cat", "next cat"};
        // From index 1, next goes to index 2 at 3:0.
        QTest::newRow("matches: next") << second << "next cat" << "cat" << 3 << 2 << "cat" << "3:0";
        // Find then previous wraps from 0 to 2, so this next wraps from 2 back to 0.
        QTest::newRow("matches: next from the last wraps") << QStringList{"find cat", "previous cat"} << "next cat" << "cat" << 3 << 0 << "cat" << "1:0";
        QTest::newRow("matches: previous") << second << "previous cat" << "cat" << 3 << 0 << "cat" << "1:0";
        QTest::newRow("matches: previous from the first wraps") << QStringList{"find cat"} << "previous cat" << "cat" << 3 << 2 << "cat" << "3:0";
        QTest::newRow("matches: find, same term starts again") << second << "find cat" << "cat" << 3 << 0 << "cat" << "1:0";
        QTest::newRow("matches: next, changed term") << second << "next dog" << "dog" << 1 << 0 << "dog" << "4:0";
        QTest::newRow("matches: previous, changed to one match") << second << "previous dog" << "dog" << 1 << 0 << "dog" << "4:0";
        QTest::newRow("matches: next, trailing space is a new term") << second << "next cat " << "cat " << 3 << 0 << "cat " << "1:0";
        // Matching is case-sensitive: "Cat" finds nothing but is stored anyway, and the cursor
        // stays at 2:0 where the earlier match left it.
        QTest::newRow("matches: next, other case not there") << second << "next Cat" << "Cat" << 0 << -1 << "" << "2:0";
        // An empty term while matches exist changes nothing: index 1 and the highlight at 2:0
        // remain.
        QTest::newRow("matches: next, empty keeps it all") << second << "next" << "cat" << 3 << 1 << "cat" << "2:0";
        QTest::newRow("matches: previous, empty keeps it all") << second << "previous" << "cat" << 3 << 1 << "cat" << "2:0";
        // Find with an empty term clears the term and the matches, but leaves the cursor at 2:0.
        QTest::newRow("matches: find, empty forgets") << second << "find" << "" << 0 << -1 << "" << "2:0";

        const QStringList one{"find dog"};
        // With a single match, stepping either way stays on index 0.
        QTest::newRow("one match: next shows it again") << one << "next dog" << "dog" << 1 << 0 << "dog" << "4:0";
        QTest::newRow("one match: previous shows it again") << one << "previous dog" << "dog" << 1 << 0 << "dog" << "4:0";
        // clang-format on
    }

    void commands_follow_the_find_state()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, command);
        QFETCH(QString, stored_term);
        QFETCH(int, count);
        QFETCH(int, index);
        QFETCH(QString, highlighted);
        QFETCH(QString, cursor);

        // Each row gets a fresh fixture, so no row sees another row's state.
        FindFixture fixture(sample);
        // Opened with an empty entry, because run needs an entry to write each term into.
        fixture.open_find_window();
        for (const QString &line : before)
            run(fixture, line);
        run(fixture, command);

        const TextEditor &editor = fixture.editor;
        QCOMPARE(editor.find_state().search_term, stored_term);
        QCOMPARE(editor.find_state().matches.size(), count);
        QCOMPARE(editor.find_state().current_index, index);
        QCOMPARE(fixture.highlighted(), highlighted);
        QCOMPARE(fixture.cursor(), cursor);
        // The highlight colour is checked only when something is highlighted.
        if (count > 0)
            QCOMPARE(fixture.area()->highlight_color(), QColor(editor.highlight_bg));
    }

    // The stored positions are stepped through as they are, whatever text now stands there;
    // only a new search brings them up to date.
    void stepping_walks_the_stored_positions_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("highlighted");
        QTest::addColumn<QString>("cursor");

        // clang-format off
        QTest::newRow("text inserted before the next match") << "insert" << "next cat" << "zzc" << "2:0";
        QTest::newRow("an occurrence typed after the search is skipped") << "type a cat" << "next cat" << "cat" << "2:0";
        QTest::newRow("lines deleted before the matches") << "delete line 1" << "next cat" << "cat" << "2:0";
        // After new_file the stored positions point past the empty text, so nothing is highlighted
        // and the cursor is at 1:0.
        QTest::newRow("whole text deleted: nothing, cursor at the end") << "new" << "next cat" << "" << "1:0";
        QTest::newRow("whole text deleted, previous") << "new" << "previous cat" << "" << "1:0";
        // The stored 2:0 with length 3 now covers "two" of the replacement text.
        QTest::newRow("text replaced: what stands there now") << "open" << "next cat" << "two" << "2:0";
        // Previous wraps to the stored 3:0, which lies beyond the two-line text "a\nb". The row
        // expects no highlight and the cursor at 2:1, the end of "b".
        QTest::newRow("text replaced by shorter lines") << "open short" << "previous cat" << "" << "2:1";
        // Find searches the edited text again, so the first match is back at 1:0.
        QTest::newRow("find takes a new snapshot") << "insert" << "find cat" << "cat" << "1:0";
        QTest::newRow("find after the text was replaced") << "open" << "find cat" << "" << "1:0";
        // clang-format on
    }

    void stepping_walks_the_stored_positions()
    {
        QFETCH(QString, edit);
        QFETCH(QString, command);
        QFETCH(QString, highlighted);
        QFETCH(QString, cursor);

        FindFixture fixture(sample);
        fixture.open_find_window();
        // Stores the three cat positions before the text is edited.
        run(fixture, QStringLiteral("find cat"));
        TextArea *area = fixture.area();
        // "打开" replaces the whole text in one edit, as set_text does.
        if (edit == QLatin1String("insert"))
            area->insert_text({2, 0}, QStringLiteral("zz"));
        else if (edit == QLatin1String("type a cat"))
            area->insert_text({1, 7}, QStringLiteral(" cat"));
        else if (edit == QLatin1String("delete line 1"))
            area->delete_text({1, 0}, {2, 0});
        else if (edit == QLatin1String("new"))
            fixture.editor.new_file();
        else if (edit == QLatin1String("open"))
            area->set_text(QStringLiteral("one\ntwo\nthree"));
        else if (edit == QLatin1String("open short"))
            area->set_text(QStringLiteral("a\nb"));
        // The edit may have moved the cursor; putting it back at 1:0 makes the expected cursor
        // depend only on the command.
        area->set_cursor_position({1, 0});
        run(fixture, command);

        QCOMPARE(fixture.highlighted(), highlighted);
        QCOMPARE(fixture.cursor(), cursor);
    }

    void search_takes_the_term_as_it_is_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("term");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("highlighted");

        // clang-format off
        QTest::newRow("aa in aaaa: two") << "aaaa" << "aa" << 2 << "aa";
        QTest::newRow("case counts") << "ab\nAb" << "Ab" << 1 << "Ab";
        // Dot and star are not pattern characters, so "a*c" matches only itself and not "a.c" or
        // "abc".
        QTest::newRow("pattern characters are literal") << "a.c abc a*c" << "a*c" << 1 << "a*c";
        QTest::newRow("line feed matches a line end") << "ax\nyb" << "x\ny" << 1 << "x\ny";
        // The spaces at both ends are part of the term, so " a b " matches once, starting at
        // column 4.
        QTest::newRow("spaces at either end count") << "a b  a b " << " a b " << 1 << " a b ";
        // clang-format on
    }

    void search_takes_the_term_as_it_is()
    {
        QFETCH(QString, text);
        QFETCH(QString, term);
        QFETCH(int, count);
        QFETCH(QString, highlighted);

        FindFixture fixture(text);
        fixture.open_find_window(term);
        fixture.editor.execute_find();
        QCOMPARE(fixture.editor.find_state().matches.size(), count);
        // Every row expects a single highlighted part, even the row with two matches, because only
        // the current match is highlighted.
        QCOMPARE(fixture.highlighted(), highlighted);
    }

    void the_current_match_is_scrolled_into_view_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("line");

        QTest::newRow("find shows the first, far down") << "find needle" << 400;
        QTest::newRow("previous shows the last, at the end") << "previous needle" << 999;
    }

    void the_current_match_is_scrolled_into_view()
    {
        QFETCH(QString, command);
        QFETCH(int, line);

        QStringList lines(1000, QStringLiteral("hay"));
        lines[399] = lines[998] = QStringLiteral("hay needle");
        FindFixture fixture(lines.join(QLatin1Char('\n')));
        fixture.open_find_window();
        run(fixture, command);
        QCOMPARE(fixture.cursor(), QStringLiteral("%1:4").arg(line));
        // Passes only when the cursor's rectangle lies inside the visible viewport, so the area
        // has to scroll down to the match.
        const QRect viewport = fixture.area()->viewport()->rect();
        QVERIFY(viewport.contains(fixture.area()->cursor_rect({line, 4})));
    }

    // The current match is marked by the highlight and the cursor, never by selecting it.
    void a_search_leaves_the_selection_alone()
    {
        FindFixture fixture(sample);
        fixture.area()->add_selection({1, 4}, {1, 7});
        fixture.area()->add_selection({4, 0}, {4, 2});
        const QList<TextRange> selected = fixture.area()->selection_ranges();
        fixture.open_find_window(QStringLiteral("cat"));
        fixture.editor.execute_find();
        // Find lands on index 0, and previous wraps to index 2 at 3:0.
        fixture.editor.find_previous();
        QCOMPARE(fixture.cursor(), QStringLiteral("3:0"));
        // The lists are compared whole, so any added, removed or moved range fails the test.
        QVERIFY(fixture.area()->selection_ranges() == selected);
    }

    void the_editing_area_takes_the_keyboard_after_a_match_is_shown()
    {
        FindFixture fixture(sample);
        QWidget *window = fixture.open_find_window(QStringLiteral("dog"));
        // The key click needs the find window to be active so that Return reaches the entry.
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTest::keyClick(fixture.editor.find_window().entry(), Qt::Key_Return);
        // The focus change may arrive after the click returns, so QTRY_VERIFY polls until it does.
        QTRY_VERIFY(fixture.area()->hasFocus());
        // The find window stays open after handing over the keyboard.
        QVERIFY(window->isVisible());
    }

    // Showing a match brings the find window back; a search that finds nothing brings it
    // back only from "查找".
    void a_search_restores_the_find_window_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("restored");

        // clang-format off
        QTest::newRow("find, found") << "find cat" << true;
        QTest::newRow("find, not found") << "find cow" << true;
        QTest::newRow("next, found") << "next cat" << true;
        QTest::newRow("previous, found") << "previous cat" << true;
        QTest::newRow("next, not found") << "next cow" << false;
        QTest::newRow("find, empty") << "find" << false;
        QTest::newRow("next, empty") << "next" << false;
        // clang-format on
    }

    void a_search_restores_the_find_window()
    {
        QFETCH(QString, command);
        QFETCH(bool, restored);

        FindFixture fixture(sample);
        QWidget *window = fixture.open_find_window();
        // Minimized first, so the later comparison reads directly as whether the command restored
        // the window.
        window->showMinimized();
        QVERIFY(window->isMinimized());
        run(fixture, command);
        QCOMPARE(!window->isMinimized(), restored);
        // In every case the window stays visible and is never hidden.
        QVERIFY(window->isVisible());
    }
};

QTEST_MAIN(FindNavigationTest)
#include "find_navigation_test.moc"
