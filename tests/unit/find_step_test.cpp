/*
 * Table-driven checks of find_step, which turns a find command, the typed term, the stored term,
 * the stored match count and the current match index into an action, a new index and whether to
 * raise the window. The data slot lists one case per row; the test slot fetches a row, calls
 * find_step once and compares the result. The static asserts pin down wrapped_index, the
 * wrap-around that step rows rely on, at compile time.
 */
#include "find/find_step.h"

#include <QTest>

// Back from index 0 of 3 wraps to 2, forward from 2 of 3 wraps to 0, and with a single match a
// step forward stays at 0.
static_assert(wrapped_index(0, -1, 3) == 2);
static_assert(wrapped_index(2, 1, 3) == 0);
static_assert(wrapped_index(0, 1, 1) == 0);

class FindStepTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decides_from_term_and_stored_search_data()
    {
        using A = FindStep::Action;
        const auto find = FindCommand::find;
        const auto next = FindCommand::next;
        const auto previous = FindCommand::previous;
        QTest::addColumn<FindCommand>("command");
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("stored_term");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("index");
        QTest::addColumn<FindStep::Action>("action");
        QTest::addColumn<int>("new_index");
        QTest::addColumn<bool>("raise");

        // clang-format off
        QTest::newRow("find, empty term: forget the search") << find << "" << "ab" << 3 << 1 << A::reset << -1 << false;
        QTest::newRow("next, empty term: nothing") << next << "" << "ab" << 3 << 1 << A::none << -1 << false;
        QTest::newRow("previous, empty term: nothing") << previous << "" << "" << 0 << -1 << A::none << -1 << false;

        // Find with a term always runs a new search and raises the window, even with the same term
        // and matches already counted; no other row raises.
        QTest::newRow("find, no search yet") << find << "ab" << "" << 0 << -1 << A::search << -1 << true;
        QTest::newRow("find, same term: starts again") << find << "ab" << "ab" << 3 << 2 << A::search << -1 << true;
        QTest::newRow("find, nothing found before") << find << "ab" << "ab" << 0 << -1 << A::search << -1 << true;

        // Next and previous search again without raising when the term changed or the same term
        // found nothing; next asks for search, previous for search_last.
        QTest::newRow("next, changed term") << next << "cd" << "ab" << 3 << 1 << A::search << -1 << false;
        QTest::newRow("previous, changed term") << previous << "cd" << "ab" << 3 << 1 << A::search_last << -1 << false;
        QTest::newRow("next, same term, nothing found") << next << "ab" << "ab" << 0 << -1 << A::search << -1 << false;
        QTest::newRow("previous, same term, nothing found") << previous << "ab" << "ab" << 0 << -1 << A::search_last << -1 << false;

        // Same term with matches: the index moves by one and wraps, so next from 2 of 3 gives 0
        // and previous from 0 of 3 gives 2.
        QTest::newRow("next, first of three") << next << "ab" << "ab" << 3 << 0 << A::step << 1 << false;
        QTest::newRow("next, last of three wraps") << next << "ab" << "ab" << 3 << 2 << A::step << 0 << false;
        QTest::newRow("previous, middle of three") << previous << "ab" << "ab" << 3 << 1 << A::step << 0 << false;
        QTest::newRow("previous, first of three wraps") << previous << "ab" << "ab" << 3 << 0 << A::step << 2 << false;
        QTest::newRow("next, single match stays") << next << "ab" << "ab" << 1 << 0 << A::step << 0 << false;
        QTest::newRow("previous, single match stays") << previous << "ab" << "ab" << 1 << 0 << A::step << 0 << false;

        // Terms compare exactly: case, a trailing space or a line feed against a space all count
        // as a new term, while spaces alone are a term that steps.
        QTest::newRow("case counts") << next << "Ab" << "ab" << 3 << 0 << A::search << -1 << false;
        QTest::newRow("a trailing space counts") << next << "ab " << "ab" << 3 << 0 << A::search << -1 << false;
        QTest::newRow("spaces only are a term") << next << "  " << "  " << 2 << 0 << A::step << 1 << false;
        QTest::newRow("line feed in the term") << previous << "a\nb" << "a\nb" << 2 << 0 << A::step << 1 << false;
        QTest::newRow("line feed differs from space") << next << "a\nb" << "a b" << 2 << 0 << A::search << -1 << false;
        // clang-format on
    }

    void decides_from_term_and_stored_search()
    {
        QFETCH(FindCommand, command);
        QFETCH(QString, term);
        QFETCH(QString, stored_term);
        QFETCH(int, count);
        QFETCH(int, index);
        QFETCH(FindStep::Action, action);
        QFETCH(int, new_index);
        QFETCH(bool, raise);

        const FindStep step = find_step(command, term, stored_term, count, index);
        QCOMPARE(step.action, action);
        // The returned index is checked only for step actions.
        if (action == FindStep::Action::step)
            QCOMPARE(step.index, new_index);
        QCOMPARE(step.raise_window, raise);
    }
};

QTEST_GUILESS_MAIN(FindStepTest)
#include "find_step_test.moc"
