/*
 * Tests TextBuffer's literal, case-sensitive search, both find_all and the bounded find, against
 * fixed rows and a brute-force reference. naive_find_all turns whole_text into code points,
 * collects non-overlapping matches from left to right, and maps each offset to a position with
 * advanced from {1,0}. find_all must equal both the expected rows and that reference. A loop of
 * find calls, each starting where the last match ends, must rebuild the same list.
 */
#include "support/text_position_testing.h"
#include "text/buffer/text_buffer.h"

#include <QRandomGenerator>
#include <QTest>

#include <optional>

namespace {

// Naive reference: compare the term at every code-point offset of the whole text.
std::optional<qsizetype> naive_find(const QList<uint> &text, const QList<uint> &term,
                                    qsizetype from, qsizetype stop)
{
    // i + term.size() <= stop keeps the whole term inside [from, stop); an empty term matches at
    // the first offset.
    for (qsizetype i = from; i + term.size() <= stop; ++i) {
        if (std::equal(term.begin(), term.end(), text.begin() + i))
            return i;
    }
    return std::nullopt;
}

QList<TextPosition> naive_find_all(const TextBuffer &buffer, const QString &term)
{
    // The whole text in code points, line feeds included, so a term with a line feed matches
    // across lines and each astral character is one element, like one column.
    const QList<uint> text = buffer.whole_text().toUcs4();
    const QList<uint> units = term.toUcs4();
    QList<TextPosition> result;
    qsizetype from = 0;
    while (const auto hit = naive_find(text, units, from, text.size())) {
        // Offsets count code points from the text start; advanced walks them from {1,0} across
        // line ends to a {line, column} position.
        result.append(buffer.advanced({1, 0}, *hit));
        // Resuming after the match keeps hits from overlapping, so aa in aaaa gives 0 and 2.
        from = *hit + units.size();
    }
    return result;
}

// One astral code point: two UTF-16 units but one column.
const QString astral = QString::fromUcs4(U"\U0001F600");

}  // namespace

class TextSearchTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void find_all_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("term");
        QTest::addColumn<QList<TextPosition>>("expected");
        using Hits = QList<TextPosition>;
        QTest::newRow("aa in aaaa: two") << "aaaa" << "aa" << Hits{{1, 0}, {1, 2}};
        QTest::newRow("aa in aaa: one") << "aaa" << "aa" << Hits{{1, 0}};
        QTest::newRow("case-sensitive") << "ab Ab" << "Ab" << Hits{{1, 3}};
        QTest::newRow("regex characters literal") << "a.b a*b [x] a?b" << "[x]" << Hits{{1, 8}};
        QTest::newRow("dot is no wildcard") << "axb a.b" << "a.b" << Hits{{1, 4}};
        QTest::newRow("line feed matches a line end")
            << "ax\nyb\nx\nz" << "x\ny" << Hits{{1, 1}};
        QTest::newRow("term of line feeds only") << "a\n\nb" << "\n\n" << Hits{{1, 1}};
        // The hit at {2,1} has no line feed after it in the input, yet the naive check agrees, so
        // whole_text ends with a line feed after the last line.
        QTest::newRow("line feed matches the terminating one") << "ab\nab" << "b\n"
                                                               << Hits{{1, 1}, {2, 1}};
        QTest::newRow("term spanning three lines") << "q\nab\ncd\nef" << "b\ncd\ne"
                                                   << Hits{{2, 1}};
        QTest::newRow("no-break space matches only itself")
            << "a b\u00A0c" << "\u00A0" << Hits{{1, 3}};
        QTest::newRow("space does not match no-break space") << "a\u00A0b" << " " << Hits{};
        // Each emoji is one column, so x sits at 1 and 3.
        QTest::newRow("columns after astral characters")
            << astral + "x" + astral + "x" << "x" << Hits{{1, 1}, {1, 3}};
        QTest::newRow("astral term") << "a" + astral + "b" << astral << Hits{{1, 1}};
        QTest::newRow("spaces only term") << "a  b   c" << "  " << Hits{{1, 1}, {1, 4}};
        QTest::newRow("multi-line matches do not overlap")
            << "a\na\na\na" << "a\na" << Hits{{1, 0}, {3, 0}};
        QTest::newRow("empty term finds nothing") << "abc" << "" << Hits{};
        QTest::newRow("carriage return is a character") << "a\r\nb" << "\r\nb" << Hits{{1, 1}};
    }

    void find_all()
    {
        QFETCH(QString, text);
        QFETCH(QString, term);
        QFETCH(QList<TextPosition>, expected);
        TextBuffer buffer;
        buffer.set_text(text);
        QCOMPARE(buffer.find_all(term), expected);
        // With an empty term the reference would loop forever, since its next start never moves
        // past the hit.
        if (!term.isEmpty())
            QCOMPARE(naive_find_all(buffer, term), expected);
    }

    // find returns the first match that starts at or after start and ends at or before stop, or
    // nothing; the text has two lines, so {3,0} lies past its end.
    void stop_position_data()
    {
        QTest::addColumn<TextPosition>("start");
        QTest::addColumn<TextPosition>("stop");
        QTest::addColumn<std::optional<TextPosition>>("expected");
        // In "abc abc\nabc": occurrences of "bc" at (1,1), (1,5), (2,1).
        QTest::newRow("from the start") << TextPosition{1, 0} << TextPosition{3, 0}
                                        << std::optional<TextPosition>(TextPosition{1, 1});
        QTest::newRow("from inside the first") << TextPosition{1, 2} << TextPosition{3, 0}
                                               << std::optional<TextPosition>(TextPosition{1, 5});
        // The match at {1,5} covers columns 5 and 6 and ends at 7, past the stop at 6.
        QTest::newRow("stop cuts an occurrence") << TextPosition{1, 2} << TextPosition{1, 6}
                                                 << std::optional<TextPosition>();
        QTest::newRow("stop just after an occurrence")
            << TextPosition{1, 2} << TextPosition{1, 7}
            << std::optional<TextPosition>(TextPosition{1, 5});
        // From {2,2} no match remains before the end, and find does not restart from the top.
        QTest::newRow("no wrap-around") << TextPosition{2, 2} << TextPosition{3, 0}
                                        << std::optional<TextPosition>();
        QTest::newRow("start beyond the text") << TextPosition{9, 0} << TextPosition{9, 0}
                                               << std::optional<TextPosition>();
    }

    void stop_position()
    {
        QFETCH(TextPosition, start);
        QFETCH(TextPosition, stop);
        QFETCH(std::optional<TextPosition>, expected);
        TextBuffer buffer;
        buffer.set_text(QStringLiteral("abc abc\nabc"));
        QCOMPARE(buffer.find(QStringLiteral("bc"), start, stop), expected);
    }

    // Random texts over a small alphabet make many overlapping candidates and line ends.
    void both_searches_match_a_naive_reference()
    {
        // A fixed seed makes the 600 rounds the same on every run.
        QRandomGenerator random(42);
        const QStringList alphabet{"a", "b", "\n", astral, "\r"};
        for (int round = 0; round < 600; ++round) {
            QString text;
            // Texts have 0 to 39 pieces, so empty texts occur; terms have 1 to 4 pieces and are
            // never empty.
            for (int k = random.bounded(0, 40); k > 0; --k)
                text += alphabet[random.bounded(int(alphabet.size()))];
            QString term;
            for (int k = random.bounded(1, 5); k > 0; --k)
                term += alphabet[random.bounded(int(alphabet.size()))];
            TextBuffer buffer;
            buffer.set_text(text);
            const QList<TextPosition> expected = naive_find_all(buffer, term);
            QCOMPARE(buffer.find_all(term), expected);

            QList<TextPosition> repeated;
            TextPosition from{1, 0};
            // Each find restarts where the previous match ends, counting the term in code points
            // as the reference does, so the repeated hits must match it.
            while (auto hit = buffer.find(term, from, buffer.end_of_text())) {
                repeated.append(*hit);
                from = buffer.advanced(*hit, term.toUcs4().size());
            }
            QCOMPARE(repeated, expected);
        }
    }
};

QTEST_GUILESS_MAIN(TextSearchTest)
#include "text_search_test.moc"
