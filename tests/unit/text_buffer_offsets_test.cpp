#include "text/buffer/text_buffer.h"

#include "support/text_position_testing.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// The lines "ab", "😀c", "" and "x": line starts at UTF-16 offsets 0, 3, 7 and 8.
const QString sample = QStringLiteral("ab\n\U0001F600c\n\nx");

// The reference: offsets by walking every line before the position.
qint64 walked_offset(const TextBuffer &buffer, TextPosition p)
{
    p = buffer.clamped_to_last_line(p);
    qint64 offset = 0;
    for (int line = 1; line < p.line; ++line)
        offset += buffer.line_text(line).size() + 1;
    // Converts the code-point column into UTF-16 units within the line.
    return offset + buffer.utf16_index(p.line, p.column);
}

TextPosition walked_position(const TextBuffer &buffer, qint64 offset)
{
    int line = 1;
    // A negative offset is treated as 0.
    qint64 rest = std::max<qint64>(0, offset);
    // An offset equal to a line's length stays at that line's end, so offset 2 in the sample is
    // (1,2) and offset 3 is (2,0). The last line takes any remainder, including offsets past the
    // end.
    while (line < buffer.line_count() && rest > buffer.line_text(line).size()) {
        rest -= buffer.line_text(line).size() + 1;
        ++line;
    }
    // Maps the UTF-16 index back to a column; the table expects an index inside a pair to land
    // after it.
    return {line, buffer.column_of(line, int(rest))};
}

QString random_text(QRandomGenerator &random)
{
    // The lone high surrogate lets insertions split, leave or join surrogate pairs.
    static const QStringList pieces{QStringLiteral("a"), QStringLiteral("\n"),
                                    QStringLiteral("\U0001F600"), QStringLiteral("xyz\n\n"),
                                    QString(QChar(0xD83D))};
    QString text;
    // bounded(6) gives 0 to 5 pieces, so some insertions are empty.
    for (int n = random.bounded(6); n > 0; --n)
        text += pieces[random.bounded(int(pieces.size()))];
    return text;
}

}  // namespace

class TextBufferOffsetsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void offset_of_a_position_data()
    {
        QTest::addColumn<TextPosition>("position");
        QTest::addColumn<qint64>("offset");
        QTest::newRow("start") << TextPosition{1, 0} << qint64(0);
        QTest::newRow("end of the first line") << TextPosition{1, 2} << qint64(2);
        QTest::newRow("start of the second line") << TextPosition{2, 0} << qint64(3);
        // The emoji takes two UTF-16 units, so (2,1) is 3 + 2 = 5.
        QTest::newRow("after a pair: two units") << TextPosition{2, 1} << qint64(5);
        QTest::newRow("empty line") << TextPosition{3, 0} << qint64(7);
        QTest::newRow("last line") << TextPosition{4, 1} << qint64(9);
        QTest::newRow("column past the line end") << TextPosition{2, 9} << qint64(6);
        QTest::newRow("end of text: end of last line") << TextPosition{5, 0} << qint64(9);
        QTest::newRow("before the start") << TextPosition{0, 5} << qint64(0);
    }
    void offset_of_a_position()
    {
        QFETCH(TextPosition, position);
        QFETCH(qint64, offset);
        TextBuffer buffer;
        buffer.set_text(sample);
        QCOMPARE(buffer.utf16_offset(position), offset);
    }

    void position_at_an_offset_data()
    {
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<TextPosition>("position");
        QTest::newRow("negative: the start") << qint64(-3) << TextPosition{1, 0};
        QTest::newRow("start") << qint64(0) << TextPosition{1, 0};
        QTest::newRow("line end") << qint64(2) << TextPosition{1, 2};
        QTest::newRow("next line start") << qint64(3) << TextPosition{2, 0};
        // Offset 4 falls between the emoji's two halves, and the position rounds forward to after
        // it.
        QTest::newRow("inside a pair: after it") << qint64(4) << TextPosition{2, 1};
        QTest::newRow("after the pair") << qint64(5) << TextPosition{2, 1};
        QTest::newRow("empty line") << qint64(7) << TextPosition{3, 0};
        QTest::newRow("last line") << qint64(8) << TextPosition{4, 0};
        QTest::newRow("end of the last line") << qint64(9) << TextPosition{4, 1};
        // Offsets past the end clamp to the end of the last line.
        QTest::newRow("past the end: end of last line") << qint64(100) << TextPosition{4, 1};
    }
    void position_at_an_offset()
    {
        QFETCH(qint64, offset);
        QFETCH(TextPosition, position);
        TextBuffer buffer;
        buffer.set_text(sample);
        QCOMPARE(buffer.position_at_utf16_offset(offset), position);
    }

    // The line starts are counted lazily and forgotten from each edit on; queries between
    // edits, near and far, must see the new text.
    void offsets_follow_edits()
    {
        // The fixed seed makes every run apply the same edits.
        QRandomGenerator random(14);
        TextBuffer buffer;
        buffer.set_text(QStringLiteral("one\ntwo\n\U0001F600three\n\nfour"));
        for (int round = 0; round < 300; ++round) {
            const int line = 1 + random.bounded(buffer.line_count());
            const TextPosition at{line, random.bounded(buffer.line_length(line) + 1)};
            // One round in three removes 0 to 7 characters; the others insert random text.
            if (random.bounded(3) == 0)
                buffer.remove(at, buffer.advanced(at, random.bounded(8)));
            else
                buffer.insert(at, random_text(random));
            // The walked end of the text gives the total, and offsets below are drawn up to two
            // past it to cover clamping.
            const qint64 total = walked_offset(buffer, buffer.end_of_text());
            for (int k = 0; k < 3; ++k) {
                const int l = 1 + random.bounded(buffer.line_count());
                const TextPosition p{l, random.bounded(buffer.line_length(l) + 1)};
                // Each edit is followed by three checks at random lines, so both near and far
                // lines are queried after every edit.
                QCOMPARE(buffer.utf16_offset(p), walked_offset(buffer, p));
                const qint64 offset = random.bounded(total + 3);
                QCOMPARE(buffer.position_at_utf16_offset(offset), walked_position(buffer, offset));
            }
        }
    }
};

QTEST_APPLESS_MAIN(TextBufferOffsetsTest)
#include "text_buffer_offsets_test.moc"
