#include "text/chunk_starts.h"
#include "text/line_chunks.h"
#include "text/text_buffer.h"

#include <QTest>

namespace {

constexpr int c = line_chunk_size;

// Rows of a fixed number of UTF-16 units, as a layout of a monospaced, unbreakable text
// wraps; counts the layouts asked for.
struct FixedRows
{
    int width = 100;
    int layouts = 0;

    std::optional<int> operator()(int, int from, int target)
    {
        ++layouts;
        return from + (target - from) / width * width;
    }
};

}  // namespace

class ChunkStartsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fixed_places_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("expected");
        QTest::newRow("no white space: the nominal place")
            << QStringLiteral("x").repeated(3 * c) << c;
        QTest::newRow("just after the nearest space before")
            << QStringLiteral("x").repeated(c - 10) + QLatin1Char(' ') +
                   QStringLiteral("y").repeated(2 * c)
            << c - 9;
        QTest::newRow("a space too far back is not used")
            << QStringLiteral("x").repeated(c - 500) + QLatin1Char(' ') +
                   QStringLiteral("y").repeated(2 * c)
            << c;
        QTest::newRow("never inside a surrogate pair")
            << QStringLiteral("x") + QStringLiteral("\U0001F600").repeated(c) << c - 1;
    }

    void fixed_places()
    {
        QFETCH(QString, line);
        QTEST(line_chunk_start(line, 1), "expected");
        QCOMPARE(line_chunk_start(line, 0), 0);
    }

    // Chunks start where the rows of the whole line start, from each segment's fixed
    // place on; a row longer than a chunk leaves the nominal place.
    void starts_fall_on_row_starts_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("row_width");
        const QString three_segments = QStringLiteral("x").repeated(3 * chunks_per_segment * c - 5);
        QTest::newRow("rows of 100") << three_segments << 100;
        QTest::newRow("rows of 7") << three_segments << 7;
        QTest::newRow("rows dividing the chunk") << three_segments << 256;
        QTest::newRow("rows longer than a chunk") << QStringLiteral("x").repeated(10 * c) << 1500;
        QTest::newRow("astral rows longer than a chunk")
            << QStringLiteral("x") + QStringLiteral("\U0001F600").repeated(5 * c) << 1501;
    }

    void starts_fall_on_row_starts()
    {
        QFETCH(QString, line);
        QFETCH(int, row_width);
        TextBuffer buffer;
        buffer.set_text(line);
        ChunkStarts starts(buffer, FixedRows{row_width});
        const int count = line_chunk_count(line.size());
        int segment_start = 0;
        for (int k = 0; k < count; ++k) {
            const int start = starts.start(1, k);
            const int end = starts.end(1, k);
            QVERIFY(start < end);
            QCOMPARE(starts.chunk_of(1, start), k);
            QCOMPARE(starts.chunk_of(1, end - 1), k);
            if (k % chunks_per_segment == 0) {
                segment_start = start;
                QCOMPARE(start, line_chunk_start(line, k));
            } else if (row_width <= c) {
                QCOMPARE((start - segment_start) % row_width, 0);
                QVERIFY(start <= k * c && k * c < start + row_width);
            } else {
                QVERIFY(start == k * c || start == k * c - 1);
                QVERIFY(!QChar::isLowSurrogate(line[start].unicode()));
            }
        }
        QCOMPARE(starts.chunk_of(1, int(line.size())), count - 1);
    }

    // An edit keeps the starts well before it, so typing deep in a long line lays out a
    // few chunks again, not the whole segment; the starts after it come out as new.
    void an_edit_keeps_the_starts_before_it_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("inserted");
        QTest::newRow("a letter in chunk 40") << 40 * c + 17 << QStringLiteral("y");
        QTest::newRow("a letter at a chunk's start") << 40'900 << QStringLiteral("y");
        QTest::newRow("a chunk's worth") << 40 * c << QStringLiteral("y").repeated(c);
        QTest::newRow("a letter in chunk 1") << c + 1 << QStringLiteral("y");
    }

    void an_edit_keeps_the_starts_before_it()
    {
        QFETCH(int, column);
        QFETCH(QString, inserted);
        TextBuffer buffer;
        buffer.set_text(QStringLiteral("x").repeated(60 * c) + QLatin1String("\nnext"));
        FixedRows rows{100};
        ChunkStarts starts(buffer, std::ref(rows));
        QObject::connect(&buffer, &TextBuffer::edited,
                         [&](const TextEdit &edit) { starts.follow(edit); });
        QVERIFY(starts.start(1, 50) > 0);
        buffer.insert({1, column}, inserted);

        rows.layouts = 0;
        const int start = starts.start(1, 50);
        QVERIFY(rows.layouts < 50 - column / c + 3);
        QCOMPARE(start % 100, 0);
        QVERIFY(start <= 50 * c && 50 * c < start + 100);
    }

    void starts_follow_lines_moved_by_an_edit()
    {
        TextBuffer buffer;
        buffer.set_text(QStringLiteral("a\n") + QStringLiteral("x").repeated(3 * c));
        FixedRows rows{100};
        ChunkStarts starts(buffer, std::ref(rows));
        QObject::connect(&buffer, &TextBuffer::edited,
                         [&](const TextEdit &edit) { starts.follow(edit); });
        QCOMPARE(starts.start(2, 2), 2000);
        buffer.insert({1, 0}, QStringLiteral("b\nc\n"));
        rows.layouts = 0;
        QCOMPARE(starts.start(4, 2), 2000);
        QCOMPARE(rows.layouts, 0);
        buffer.remove({1, 0}, {4, 1});
        QCOMPARE(starts.start(1, 2), 2000);
        QCOMPARE(rows.layouts, 2);
    }
};

QTEST_APPLESS_MAIN(ChunkStartsTest)
#include "chunk_starts_test.moc"
