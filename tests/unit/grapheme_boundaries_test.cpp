/*
 * Checks next_grapheme_boundary, previous_grapheme_boundary and grapheme_start_at against lines in
 * which bars mark the user-perceived characters. parse turns a marked line into its plain text and
 * the list of expected boundary indexes. The main test then walks every pair of adjacent
 * boundaries and every index between them. Further tests pin clamping at and beyond the line's
 * edges, and the pairing of flag indicators far into a long line.
 */
#include "text/buffer/grapheme_boundaries.h"

#include <QTest>

namespace {

// "ab|c": the text without the bars, and the boundaries: 0, each bar, the end.
struct Marked
{
    QString text;
    QList<qsizetype> boundaries;
};

// Example: "a|b|c" gives text "abc" and boundaries 0, 1, 2, 3; empty pieces add no boundary, so an
// empty line gives only 0 and no boundary repeats.
Marked parse(const QString &marked)
{
    Marked result;
    result.boundaries.append(0);
    for (const QString &piece : marked.split(QLatin1Char('|'))) {
        result.text += piece;
        if (!piece.isEmpty())
            result.boundaries.append(result.text.size());
    }
    return result;
}

}  // namespace

class GraphemeBoundariesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row lists the characters of a line between bars, as a user counts them.
    void steps_over_whole_characters_data()
    {
        QTest::addColumn<QString>("marked");
        QTest::newRow("plain letters") << QStringLiteral("a|b|c");
        QTest::newRow("e with a combining acute") << QStringLiteral("e\u0301|x");
        QTest::newRow("two combining marks") << QStringLiteral("a\u0308\u0301|b");
        QTest::newRow("flags: two regional indicators each")
            << QStringLiteral("\U0001F1E8\U0001F1F3|\U0001F1FA\U0001F1F8|x");
        // Regional indicators pair from the line's start, so the third one has no partner before x
        // and is a character alone.
        QTest::newRow("odd regional indicator stands alone")
            << QStringLiteral("\U0001F1E8\U0001F1F3|\U0001F1FA|x");
        QTest::newRow("heart with variation selector") << QStringLiteral("\u2764\uFE0F|x");
        QTest::newRow("family joined with ZWJ")
            << QStringLiteral("\U0001F469\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466|x");
        QTest::newRow("skin tone modifier") << QStringLiteral("\U0001F44D\U0001F3FD|x");
        QTest::newRow("Hangul syllable of conjoining jamo")
            << QStringLiteral("\u1100\u1161\u11A8|\u1100\u1161|x");
        QTest::newRow("precomposed Hangul syllables") << QStringLiteral("한|국|어");
        QTest::newRow("astral letters and Han") << QStringLiteral("𠮷|𝐀|中");
        // Each lone surrogate is a character of its own, one UTF-16 unit wide, joined neither to
        // the other surrogate nor to a letter.
        QTest::newRow("lone surrogates are single characters")
            << QStringLiteral("a|") + QChar(0xDC00) + QStringLiteral("|") + QChar(0xD800) +
                   QStringLiteral("|b");
        QTest::newRow("zero-width space is a character of its own") << QStringLiteral("a|\u200B|b");
    }

    void steps_over_whole_characters()
    {
        QFETCH(QString, marked);
        const Marked line = parse(marked);
        const QList<qsizetype> &b = line.boundaries;
        // For each character, stepping forward from its start must reach its end and stepping back
        // from its end must reach its start.
        for (qsizetype k = 0; k + 1 < b.size(); ++k) {
            QCOMPARE(next_grapheme_boundary(line.text, b[k]), b[k + 1]);
            QCOMPARE(previous_grapheme_boundary(line.text, b[k + 1]), b[k]);
            // From inside a character: forwards to its end, backwards to its start.
            for (qsizetype i = b[k]; i < b[k + 1]; ++i) {
                QCOMPARE(grapheme_start_at(line.text, i), b[k]);
                QCOMPARE(next_grapheme_boundary(line.text, i), b[k + 1]);
                // From the start itself previous would go to the character before, so only indexes
                // strictly inside are checked here.
                if (i > b[k])
                    QCOMPARE(previous_grapheme_boundary(line.text, i), b[k]);
            }
        }
        // At the line's end there is no character, and grapheme_start_at returns the end itself.
        QCOMPARE(grapheme_start_at(line.text, line.text.size()), line.text.size());
    }

    void stops_at_the_line_edges_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty line") << QString();
        QTest::newRow("one flag") << QStringLiteral("\U0001F1E8\U0001F1F3");
    }

    void stops_at_the_line_edges()
    {
        QFETCH(QString, text);
        QCOMPARE(next_grapheme_boundary(text, text.size()), text.size());
        // Indexes past the end clamp to the end and indexes before 0 clamp to 0, for an empty line
        // as well as for a line of one flag.
        QCOMPARE(next_grapheme_boundary(text, text.size() + 3), text.size());
        QCOMPARE(previous_grapheme_boundary(text, 0), qsizetype(0));
        QCOMPARE(previous_grapheme_boundary(text, -1), qsizetype(0));
    }

    // A flag far into a long line of flags keeps its pairing: the boundaries are found from
    // nearby, yet counted as from the line's start.
    void flags_pair_up_far_into_a_long_line()
    {
        QString text;
        for (int i = 0; i < 5000; ++i)
            text += QStringLiteral("\U0001F1E8\U0001F1F3");
        // Each flag is two regional indicators of two UTF-16 units each, 4 units in all; 4 * 2500
        // is the boundary after 2500 flags, and middle + 2 lies between the two indicators of the
        // flag that starts there.
        const qsizetype middle = 4 * 2500;
        QCOMPARE(next_grapheme_boundary(text, middle), middle + 4);
        QCOMPARE(previous_grapheme_boundary(text, middle), middle - 4);
        QCOMPARE(grapheme_start_at(text, middle + 2), middle);
    }
};

QTEST_APPLESS_MAIN(GraphemeBoundariesTest)
#include "grapheme_boundaries_test.moc"
