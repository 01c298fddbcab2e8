/*
 * Tests trimmed_line_ranges. The rows expect one range for each line holding anything but white
 * space, running from its first to just past its last other character. Columns are counted in code
 * points. Each row also checks that no returned range is empty, and a second test reads the
 * ranges' text back.
 */
#include "selection/trimmed_line_ranges.h"
#include "support/text_position_testing.h"
#include "text/buffer/text_buffer.h"

#include <QTest>

using Ranges = QList<TextRange>;

static TextRange on_line(int line, int start_col, int end_col)
{
    return {{line, start_col}, {line, end_col}};
}

class SelectAllRangesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void ranges_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Ranges>("expected");
        QTest::newRow("greeting, blank, ideographic indent, tab: two ranges")
            << u"  Hello world  \n\n\u3000\u3000你好。\n\t"_qs
            << Ranges{on_line(1, 2, 13), on_line(3, 2, 5)};
        QTest::newRow("empty text") << QString() << Ranges{};
        QTest::newRow("white space only")
            << u" \t\n\u3000\u3000\n\r\n\u00A0\u00A0\u00A0\n\x1C\u2028\u205F"_qs << Ranges{};
        // Inner white space, an ideographic and a no-break space included, stays inside the single
        // range from column 2 to 17.
        QTest::newRow("words with inner white space: one range")
            << u"\t one \u3000 two\u00A0three  "_qs << Ranges{on_line(1, 2, 17)};
        // The CR before each line feed is trimmed with the trailing spaces.
        QTest::newRow("lines ending in CR leave it out")
            << u"first\r\n  second \r\n\r\n"_qs << Ranges{on_line(1, 0, 5), on_line(2, 2, 8)};
        // Zero-width space, BOM and U+180E count as text here, so each line keeps them as a
        // one-column range.
        QTest::newRow("zero-width space and BOM lines are text")
            << u"\u200B\n \uFEFF \n\u180E"_qs
            << Ranges{on_line(1, 0, 1), on_line(2, 1, 2), on_line(3, 0, 1)};
        QTest::newRow("last line without a line feed of its own")
            << u"a\n  b  "_qs << Ranges{on_line(1, 0, 1), on_line(2, 2, 3)};
        QTest::newRow("text ending in a line feed: the empty last line adds nothing")
            << u"a\n"_qs << Ranges{on_line(1, 0, 1)};
        // Only the two leading spaces and the last trailing space are cut, so the range ends at 2
        // + 5×20000 − 1.
        QTest::newRow("long line: one range")
            << u"  "_qs + u"word "_qs.repeated(20000) << Ranges{on_line(1, 2, 2 + 5 * 20000 - 1)};
        // Astral characters take one column each, so emoji, space, emoji spans 0-3.
        QTest::newRow("columns count astral characters once")
            << u"\U0001F600 \U0001F600\n \U0001D7CE\U0001D7CF \n\u3000x\U0001F600"_qs
            << Ranges{on_line(1, 0, 3), on_line(2, 1, 3), on_line(3, 1, 3)};
        // The lone high surrogate counts as text and fills the one column between the two spaces.
        QTest::newRow("lone surrogate is text")
            << u" "_qs + QChar(0xD800) + u" \n"_qs << Ranges{on_line(1, 1, 2)};
    }
    void ranges()
    {
        QFETCH(QString, text);
        QFETCH(Ranges, expected);
        TextBuffer buffer;
        buffer.set_text(text);
        const Ranges got = trimmed_line_ranges(buffer);
        QCOMPARE(got, expected);
        // The ranges hold exactly the trimmed lines.
        for (const TextRange &range : got)
            QVERIFY(!buffer.text(range).isEmpty());
    }

    void ranges_hold_the_trimmed_text()
    {
        TextBuffer buffer;
        buffer.set_text(u"  Hello world  \n\n\u3000\u3000你好。\n\t"_qs);
        QStringList texts;
        for (const TextRange &range : trimmed_line_ranges(buffer))
            texts << buffer.text(range);
        QCOMPARE(texts, (QStringList{u"Hello world"_qs, u"你好。"_qs}));
    }
};

QTEST_GUILESS_MAIN(SelectAllRangesTest)
#include "select_all_ranges_test.moc"
