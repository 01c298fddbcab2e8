/*
 * Checks that a TextSnapshot built from a buffer and a list of ranges gives, through
 * joined_text(), the same text that the buffer itself gives for each non-empty range, joined by
 * line feeds. It also checks that edits made to the buffer after the snapshot was taken leave that
 * text as it was. Each row of the data slot reaches the test slot of the same name through QFETCH.
 */
#include "support/text_position_testing.h"
#include "text/buffer/text_buffer.h"
#include "text/buffer/text_snapshot.h"

#include <QTest>

#include <vector>

// Without this declaration QTest::addColumn and QFETCH cannot carry a std::vector<TextRange>.
Q_DECLARE_METATYPE(std::vector<TextRange>)

class TextSnapshotTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void joins_the_ranges_as_copy_does_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::vector<TextRange>>("ranges");
        const QString lines = QStringLiteral("first line\nsecond\n\nfourth");
        QTest::newRow("none") << lines << std::vector<TextRange>{};
        QTest::newRow("inside a line") << lines << std::vector<TextRange>{{{1, 2}, {1, 5}}};
        QTest::newRow("over line ends") << lines << std::vector<TextRange>{{{1, 6}, {4, 2}}};
        QTest::newRow("several, joined by line feeds")
            << lines
            << std::vector<TextRange>{{{1, 0}, {1, 5}}, {{2, 1}, {2, 3}}, {{4, 0}, {4, 6}}};
        QTest::newRow("up to the end of the text, its line feed included")
            << lines << std::vector<TextRange>{{{3, 0}, {5, 0}}};
        QTest::newRow("the whole text") << lines << std::vector<TextRange>{{{1, 0}, {5, 0}}};
        // If columns count UTF-16 units, columns 1 and 4 are where the two emoji's surrogate pairs
        // begin, so no boundary splits a pair.
        QTest::newRow("columns over surrogate pairs")
            << QStringLiteral("a\U0001F600b\U0001F600c\nx")
            << std::vector<TextRange>{{{1, 1}, {1, 4}}, {{1, 4}, {2, 1}}};
        // {1,3}-{1,3} is empty and {2,4}-{2,1} is reversed; the oracle skips both, so the expected
        // text is the empty string.
        QTest::newRow("empty and reversed ranges give nothing")
            << lines << std::vector<TextRange>{{{1, 3}, {1, 3}}, {{2, 4}, {2, 1}}};
    }

    // The oracle is the buffer's own text of each range, joined by line feeds.
    void joins_the_ranges_as_copy_does()
    {
        QFETCH(QString, text);
        QFETCH(std::vector<TextRange>, ranges);
        TextBuffer buffer;
        buffer.set_text(text);
        QStringList expected;
        for (const TextRange &range : ranges) {
            // Only a range whose start comes before its end adds a piece. An empty or reversed
            // range adds nothing, not even an empty piece with its own line feed.
            if (range.start < range.end)
                expected.append(buffer.text(range));
        }
        // With no pieces, join gives an empty string, and that is what the "none" row expects.
        QCOMPARE(TextSnapshot(buffer, ranges).joined_text(), expected.join(u'\n'));
    }

    // Edits after the snapshot leave its text as it was.
    void keeps_its_text_through_later_edits()
    {
        TextBuffer buffer;
        buffer.set_text(QStringLiteral("one\ntwo\nthree"));
        // Taken before any edit: from column 1 of "one" to column 2 of "three", which is
        // "ne\ntwo\nth", the value checked at the end.
        const TextSnapshot snapshot(buffer, {{{1, 1}, {3, 2}}});
        // Each of the three edits would change that range's text if the snapshot read the buffer
        // live: an insertion inside the range, a removal at its start, and a replacement of the
        // whole text.
        buffer.insert({2, 1}, QStringLiteral("INSERTED\n"));
        buffer.remove({1, 0}, {1, 2});
        buffer.set_text(QStringLiteral("gone"));
        QCOMPARE(snapshot.joined_text(), QStringLiteral("ne\ntwo\nth"));
    }
};

// Builds main() with a QCoreApplication only; none of these tests needs widgets.
QTEST_GUILESS_MAIN(TextSnapshotTest)
#include "text_snapshot_test.moc"
