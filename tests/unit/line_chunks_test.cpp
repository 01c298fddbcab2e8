/*
 * Checks how a line is cut into chunks of about line_chunk_size UTF-16 units: line_chunk_count,
 * line_chunk_start and line_chunk_of must agree, so that each index lands in exactly one non-empty
 * chunk.
 */
#include "text/line_chunks.h"

#include <QString>
#include <QTest>

class LineChunksTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void count_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("expected");
        // Even an empty line is one chunk; otherwise the count is the length divided by
        // line_chunk_size, rounded up.
        QTest::newRow("empty line") << 0 << 1;
        QTest::newRow("one chunk exactly") << line_chunk_size << 1;
        QTest::newRow("one more") << line_chunk_size + 1 << 2;
        QTest::newRow("ten megabytes")
            << 10'000'000 << (10'000'000 + line_chunk_size - 1) / line_chunk_size;
    }

    void count()
    {
        QFETCH(int, length);
        QTEST(line_chunk_count(length), "expected");
    }

    void boundaries_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("expected_first_boundary");
        const int c = line_chunk_size;
        QTest::newRow("no white space: the nominal place")
            << QStringLiteral("x").repeated(3 * c) << c;
        // The space sits at index c - 10, so the first chunk ends just after it, at c - 9; a space
        // 500 units back is too far and the nominal place c is kept.
        QTest::newRow("just after the nearest space before")
            << QStringLiteral("x").repeated(c - 10) + QLatin1Char(' ') +
                   QStringLiteral("y").repeated(2 * c)
            << c - 9;
        QTest::newRow("a space too far back is not used")
            << QStringLiteral("x").repeated(c - 500) + QLatin1Char(' ') +
                   QStringLiteral("y").repeated(2 * c)
            << c;
        // Here the nominal place c falls inside a pair, so the boundary moves back one unit to c -
        // 1.
        QTest::newRow("never inside a surrogate pair")
            << QStringLiteral("x") + QStringLiteral("\U0001F600").repeated(c) << c - 1;
    }

    void boundaries()
    {
        QFETCH(QString, line);
        QTEST(line_chunk_start(line, 1), "expected_first_boundary");
        QCOMPARE(line_chunk_start(line, 0), 0);
        // Every index belongs to exactly the chunk whose range holds it.
        const int count = line_chunk_count(line.size());
        for (int k = 0; k < count; ++k) {
            const int start = line_chunk_start(line, k);
            const int end = k + 1 < count ? line_chunk_start(line, k + 1) : int(line.size());
            QVERIFY(start < end);
            QCOMPARE(line_chunk_of(line, start), k);
            QCOMPARE(line_chunk_of(line, end - 1), k);
        }
        // The line's end, one past its last unit, belongs to the last chunk.
        QCOMPARE(line_chunk_of(line, int(line.size())), count - 1);
    }
};

QTEST_APPLESS_MAIN(LineChunksTest)
#include "line_chunks_test.moc"
