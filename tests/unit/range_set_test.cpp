/*
 * Tests RangeSet through add, remove, follow, overlapping and contains. Sets are built only
 * through add and read back in their kept order, so every expectation is the set's merged, sorted
 * list. The rows expect empty ranges to be dropped and touching or overlapping ones to merge. They
 * expect remove to split or trim what it cuts, and follow to move ranges with an edit.
 */
#include "support/text_position_testing.h"
#include "text/buffer/range_set.h"

#include <QTest>

namespace {

using Ranges = QList<TextRange>;

// Copies the ranges in the set's kept order, so comparisons see the merged result rather than the
// input.
Ranges ranges_of(const RangeSet &set)
{
    return Ranges(set.ranges().begin(), set.ranges().end());
}

RangeSet set_of(const Ranges &ranges)
{
    // Builds the set only through add, so each row also exercises merging of its input.
    RangeSet set;
    for (const TextRange &r : ranges)
        set.add(r);
    return set;
}

// A range within one line, from column start to column end.
constexpr TextRange r(int line, int start, int end)
{
    return {{line, start}, {line, end}};
}

}  // namespace

class RangeSetTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void add_data()
    {
        QTest::addColumn<Ranges>("added");
        QTest::addColumn<Ranges>("expected");
        QTest::newRow("in text order") << Ranges{r(1, 0, 2), r(1, 4, 6), r(2, 0, 1)}
                                       << Ranges{r(1, 0, 2), r(1, 4, 6), r(2, 0, 1)};
        QTest::newRow("out of order") << Ranges{r(2, 0, 1), r(1, 4, 6), r(1, 0, 2)}
                                      << Ranges{r(1, 0, 2), r(1, 4, 6), r(2, 0, 1)};
        QTest::newRow("empty range ignored") << Ranges{r(1, 3, 3)} << Ranges{};
        // Ranges that meet at a column merge like overlapping ones: 0-2 and 2-4 become 0-4.
        QTest::newRow("touching ranges merge")
            << Ranges{r(1, 0, 2), r(1, 2, 4)} << Ranges{r(1, 0, 4)};
        QTest::newRow("overlap merges") << Ranges{r(1, 0, 3), r(1, 2, 5)} << Ranges{r(1, 0, 5)};
        QTest::newRow("one range swallows several")
            << Ranges{r(1, 1, 2), r(1, 4, 5), r(1, 7, 8), r(2, 0, 1), TextRange{{1, 0}, {1, 9}}}
            << Ranges{r(1, 0, 9), r(2, 0, 1)};
        QTest::newRow("across lines") << Ranges{r(1, 5, 9), TextRange{{1, 7}, {3, 0}}, r(3, 0, 2)}
                                      << Ranges{TextRange{{1, 5}, {3, 2}}};
    }

    void add()
    {
        QFETCH(Ranges, added);
        QTEST(ranges_of(set_of(added)), "expected");
    }

    void remove_data()
    {
        QTest::addColumn<Ranges>("initial");
        QTest::addColumn<TextRange>("removed");
        QTest::addColumn<Ranges>("expected");
        const Ranges three{r(1, 0, 4), r(1, 6, 10), r(2, 0, 4)};
        // Removing 7-8 from inside 6-10 leaves two pieces, 6-7 and 8-10.
        QTest::newRow("split one")
            << three << r(1, 7, 8) << Ranges{r(1, 0, 4), r(1, 6, 7), r(1, 8, 10), r(2, 0, 4)};
        QTest::newRow("trim two") << three << r(1, 2, 8)
                                  << Ranges{r(1, 0, 2), r(1, 8, 10), r(2, 0, 4)};
        QTest::newRow("everything") << three << TextRange{{1, 0}, {3, 0}} << Ranges{};
        // Removing only the gap between two ranges leaves the set as it was, as does an empty
        // removal.
        QTest::newRow("the gap only") << three << r(1, 4, 6) << three;
        QTest::newRow("empty removal") << three << r(1, 2, 2) << three;
    }

    void remove()
    {
        QFETCH(Ranges, initial);
        QFETCH(TextRange, removed);
        RangeSet set = set_of(initial);
        set.remove(removed);
        QTEST(ranges_of(set), "expected");
    }

    void follow_data()
    {
        QTest::addColumn<TextEdit>("edit");
        QTest::addColumn<Ranges>("expected");
        // Ranges: (1,2)-(1,5) and (2,0)-(2,3).
        QTest::newRow("insert before shifts the line")
            << TextEdit{{1, 0}, {1, 0}, {1, 2}} << Ranges{r(1, 4, 7), r(2, 0, 3)};
        QTest::newRow("insert line feed before shifts lines")
            << TextEdit{{1, 1}, {1, 1}, {2, 0}} << Ranges{TextRange{{2, 1}, {2, 4}}, r(3, 0, 3)};
        // An insertion exactly at a range's start stays outside it and shifts the range right; one
        // at its end leaves the range as it was.
        QTest::newRow("insert at a start stays outside")
            << TextEdit{{1, 2}, {1, 2}, {1, 3}} << Ranges{r(1, 3, 6), r(2, 0, 3)};
        QTest::newRow("insert at an end stays outside")
            << TextEdit{{1, 5}, {1, 5}, {1, 6}} << Ranges{r(1, 2, 5), r(2, 0, 3)};
        QTest::newRow("insert strictly inside grows")
            << TextEdit{{1, 3}, {1, 3}, {1, 5}} << Ranges{r(1, 2, 7), r(2, 0, 3)};
        QTest::newRow("delete the whole range")
            << TextEdit{{1, 1}, {1, 6}, {1, 1}} << Ranges{r(2, 0, 3)};
        QTest::newRow("delete across both")
            << TextEdit{{1, 4}, {2, 1}, {1, 4}} << Ranges{r(1, 2, 4), r(1, 4, 6)};
        QTest::newRow("delete a line end before the second")
            << TextEdit{{1, 7}, {2, 0}, {1, 7}} << Ranges{r(1, 2, 5), r(1, 7, 10)};
    }

    void follow()
    {
        QFETCH(TextEdit, edit);
        RangeSet set = set_of({r(1, 2, 5), r(2, 0, 3)});
        set.follow(edit);
        QTEST(ranges_of(set), "expected");
    }

    void overlapping_and_contains()
    {
        const RangeSet set = set_of({r(1, 0, 2), r(1, 4, 6), TextRange{{1, 8}, {2, 0}}});
        // overlapping gives a [first, last) index span. Columns 2-4 lie in the gap and only touch
        // ranges 0 and 1 at their ends, so the span is empty at index 1.
        QCOMPARE(set.overlapping(r(1, 2, 4)), (std::pair{1, 1}));
        QCOMPARE(set.overlapping(r(1, 1, 5)), (std::pair{0, 2}));
        // Columns 9-10 lie inside the third range, (1,8)-(2,0), so the span holds just index 2.
        QCOMPARE(set.overlapping(r(1, 9, 10)), (std::pair{2, 3}));
        // A query starting at the last range's end finds nothing and gives the empty span after
        // it.
        QCOMPARE(set.overlapping(r(2, 0, 5)), (std::pair{3, 3}));
        QVERIFY(set.contains({1, 0}));
        // The end of a range is outside it, so column 2 of 0-2 is not contained.
        QVERIFY(!set.contains({1, 2}));
        QVERIFY(set.contains({1, 12}));  // a line end inside the last range
        // (2,0) is the last range's end and so lies outside it.
        QVERIFY(!set.contains({2, 0}));
    }
};

QTEST_APPLESS_MAIN(RangeSetTest)
#include "range_set_test.moc"
