/*
 * Checks search_matches and match_range on a TextBuffer. A search returns FindMatch records, each
 * with a start position and a length counted in characters, and match_range turns a stored record
 * back into a TextRange of the current text. A start past its line end moves to that line end, a
 * range stops at the end of the text, and a start past the last line covers nothing. The expected
 * positions show lines counted from 1 and columns from 0.
 */
#include "find/match_search.h"
#include "support/text_position_testing.h"
#include "text/buffer/text_buffer.h"

#include <QStringList>
#include <QTest>

namespace {

// The starts are joined as "line:column" separated by spaces, so no match at all gives an empty
// string.
QString positions(const QList<FindMatch> &matches)
{
    QStringList parts;
    for (const FindMatch &match : matches)
        parts << QStringLiteral("%1:%2").arg(match.start_pos.line).arg(match.start_pos.column);
    return parts.join(QLatin1Char(' '));
}

}  // namespace

class FindMatchSearchTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each match covers its term in the unchanged text, its length counted in characters.
    void matches_cover_their_term_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("starts");
        QTest::addColumn<int>("length");

        // clang-format off
        QTest::newRow("aa in aaaa: two, never overlapping") << "aaaa" << "aa" << "1:0 1:2" << 2;
        QTest::newRow("no occurrence") << "abc" << "abd" << "" << 3;
        QTest::newRow("line feed matches a line end") << "ax\nyb\nx\nz" << "x\ny" << "1:1" << 3;
        QTest::newRow("over several lines") << "a\n\nb a\n\nb" << "a\n\nb" << "1:0 3:2" << 4;
        // Each emoji is one character, so the second match starts at column 2 even though it
        // begins at UTF-16 offset 3.
        QTest::newRow("counted in characters, not UTF-16 units")
            << QStringLiteral("😀a😀a") << QStringLiteral("😀a") << "1:0 1:2" << 2;
        // clang-format on
    }

    void matches_cover_their_term()
    {
        QFETCH(QString, text);
        QFETCH(QString, term);
        QFETCH(QString, starts);
        QFETCH(int, length);

        TextBuffer buffer;
        buffer.set_text(text);
        const QList<FindMatch> matches = search_matches(buffer, term);
        QCOMPARE(positions(matches), starts);
        for (const FindMatch &match : matches) {
            QCOMPARE(match.length, length);
            // Reading the text back through the range proves that the match covers exactly its
            // term, line feeds included.
            QCOMPARE(buffer.text(match_range(buffer, match)), term);
        }
    }

    // A stored match covers whatever stands at its place in the current text.
    void works_out_the_range_in_the_current_text_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("covered");

        // clang-format off
        QTest::newRow("inside a line") << "hello world" << 1 << 6 << 5 << "world";
        QTest::newRow("across a line end") << "ab\ncd" << 1 << 1 << 3 << "b\nc";
        // Column 9 is past the end of "ab", so the range starts at that line end and covers the
        // line feed and c.
        QTest::newRow("start past its line end: from the line end") << "ab\ncd" << 1 << 9 << 2 << "\nc";
        // The range stops at the end of the text, which includes the buffer's final line feed, so
        // it covers b and that line feed.
        QTest::newRow("runs to the end of the text and stops") << "ab" << 1 << 1 << 10 << "b\n";
        QTest::newRow("start past the end of the text: nothing") << "ab" << 5 << 0 << 3 << "";
        // clang-format on
    }

    void works_out_the_range_in_the_current_text()
    {
        QFETCH(QString, text);
        QFETCH(int, line);
        QFETCH(int, column);
        QFETCH(int, length);
        QFETCH(QString, covered);

        TextBuffer buffer;
        buffer.set_text(text);
        const TextRange range = match_range(buffer, {{line, column}, length});
        QCOMPARE(buffer.text(range), covered);
        // Only operator< is used: the range's end must never lie past the end of the text.
        QVERIFY(!(buffer.end_of_text() < range.end));
    }
};

QTEST_GUILESS_MAIN(FindMatchSearchTest)
#include "find_match_search_test.moc"
