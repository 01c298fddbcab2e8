#include "text/buffer/line_chunks.h"
#include "text/buffer/text_buffer.h"
#include "text/layout/chunk_starts.h"

#include <QTest>

namespace {

constexpr int c = line_chunk_size;

// Rows of a fixed number of UTF-16 units, as a layout of a monospaced, unbreakable text
// wraps; counts the layouts asked for.
struct FixedRows
{
    int width = 100;
    int layouts = 0;

    std::vector<int> operator()(int, int from, int end, int target)
    {
        ++layouts;
        std::vector<int> starts;
        for (int start = from; start <= target && start < end; start += width)
            starts.push_back(start);
        return starts;
    }
};

// One word to a row: rows that follow the text, as wrapped words do; counts the layouts.
struct WordRows
{
    const TextBuffer *buffer = nullptr;
    int layouts = 0;

    std::vector<int> operator()(int line, int from, int end, int target)
    {
        ++layouts;
        const QString &text = buffer->line_text(line);
        std::vector<int> rows{from};
        for (int i = from + 1; i <= target && i < end; ++i) {
            if (text[i - 1] == u' ')
                rows.push_back(i);
        }
        return rows;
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
            << QStringLiteral("x").repeated(c / 4) + QLatin1Char(' ') +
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
    // place on: at the row that holds their nominal place, which a row longer than a chunk
    // shares with the chunks before it (they are empty).
    void starts_fall_on_row_starts_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("row_width");
        const QString three_segments = QStringLiteral("x").repeated(3 * chunks_per_segment * c - 5);
        QTest::newRow("rows of 100") << three_segments << 100;
        QTest::newRow("rows of 7") << three_segments << 7;
        QTest::newRow("rows dividing the chunk") << three_segments << 256;
        QTest::newRow("rows longer than a chunk") << QStringLiteral("x").repeated(10 * c) << 1500;
        QTest::newRow("rows longer than a chunk, three segments") << three_segments << 300;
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
            QVERIFY(start <= end);
            if (start < end) {
                QCOMPARE(starts.chunk_of(1, start), k);
                QCOMPARE(starts.chunk_of(1, end - 1), k);
            }
            if (k % chunks_per_segment == 0) {
                segment_start = start;
                QCOMPARE(start, line_chunk_start(line, k));
            } else {
                QCOMPARE((start - segment_start) % row_width, 0);
                QVERIFY(start <= k * c && k * c < start + row_width);
            }
        }
        QVERIFY(starts.start(1, count - 1) < int(line.size()));
        QCOMPARE(starts.chunk_of(1, int(line.size())), count - 1);
    }

    // An edit keeps the starts well before it, so typing deep in a long line lays out a
    // few chunks again, not the whole segment; the starts after it come out as new.
    void an_edit_keeps_the_starts_before_it_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("inserted");
        QTest::newRow("a letter in chunk 40") << 40 * c + 17 << QStringLiteral("y");
        QTest::newRow("a letter at a row's start") << 40 * c / 100 * 100 << QStringLiteral("y");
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
        const int expected = 2 * c / 100 * 100;
        QCOMPARE(starts.start(2, 2), expected);
        buffer.insert({1, 0}, QStringLiteral("b\nc\n"));
        rows.layouts = 0;
        QCOMPARE(starts.start(4, 2), expected);
        QCOMPARE(rows.layouts, 0);
        buffer.remove({1, 0}, {4, 1});
        QCOMPARE(starts.start(1, 2), expected);
        QCOMPARE(rows.layouts, 2);
    }

    // Rows depend only on the text of their segment, from its fixed start to the next: an
    // edit in an earlier segment moves a later one's starts with its text, laying out
    // nothing again, unless the new text puts the fixed start elsewhere (the edit took it
    // past its nominal place, removed it or changed the text just before it). Either way
    // the starts here are those that the new text gives.
    void later_segments_move_with_their_text_data()
    {
        const int segment = chunks_per_segment * c;
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("removed");
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<bool>("laid_out_again");
        QTest::newRow("a letter typed") << 10 << 0 << QStringLiteral("y") << false;
        QTest::newRow("a letter removed") << 10 << 1 << QString() << false;
        QTest::newRow("two chunks' worth pasted")
            << 10 << 0 << QStringLiteral("y").repeated(2 * c) << true;
        QTest::newRow("text across a fixed start removed")
            << segment - 20 << 15 << QString() << true;
        QTest::newRow("letters that take a fixed start past its nominal place")
            << 10 << 0 << QStringLiteral("y").repeated(12) << true;
        QTest::newRow("a space typed just before a fixed start")
            << segment - 3 << 0 << QStringLiteral(" ") << true;
    }

    void later_segments_move_with_their_text()
    {
        QFETCH(int, column);
        QFETCH(int, removed);
        QFETCH(QString, inserted);
        QFETCH(bool, laid_out_again);
        const int segment = chunks_per_segment * c;
        // A little short of three segments, so that no edit here adds a segment at the end.
        QString line = QStringLiteral("x").repeated(3 * segment - c / 2);
        line[segment - 11] = u' ';  // each later segment starts just after a space
        line[2 * segment - 11] = u' ';
        TextBuffer buffer;
        buffer.set_text(line);
        FixedRows rows{100};
        ChunkStarts starts(buffer, std::ref(rows));
        QObject::connect(&buffer, &TextBuffer::edited,
                         [&](const TextEdit &edit) { starts.follow(edit); });
        const QList<int> chunks{chunks_per_segment + 5, 2 * chunks_per_segment + 5};
        for (int chunk : chunks)
            starts.start(1, chunk);
        if (removed > 0)
            buffer.remove({1, column}, {1, column + removed});
        if (!inserted.isEmpty())
            buffer.insert({1, column}, inserted);

        rows.layouts = 0;
        TextBuffer new_text;
        new_text.set_text(buffer.line_text(1));
        ChunkStarts fresh(new_text, FixedRows{100});
        for (int chunk : chunks)
            QCOMPARE(starts.start(1, chunk), fresh.start(1, chunk));
        QCOMPARE(rows.layouts > 0, laid_out_again);
    }

    // With rows that follow the text (here: one word to a row), the rows after an edit
    // soon start where they started before it, and the walk to a later chunk ends there:
    // typing deep in a long line lays out a few chunks, not the rest of the segment.
    void rows_that_meet_their_old_places_end_the_walk_data()
    {
        QTest::addColumn<QString>("inserted");
        QTest::newRow("a letter") << QStringLiteral("z");
        QTest::newRow("a word") << QStringLiteral("new ");
        QTest::newRow("a line's worth") << QStringLiteral("y").repeated(c / 2);
    }

    void rows_that_meet_their_old_places_end_the_walk()
    {
        QFETCH(QString, inserted);
        TextBuffer buffer;
        buffer.set_text(QStringLiteral("abcdefg ").repeated(60 * c / 8));
        WordRows rows{&buffer};
        ChunkStarts starts(buffer, std::ref(rows));
        QObject::connect(&buffer, &TextBuffer::edited,
                         [&](const TextEdit &edit) { starts.follow(edit); });
        starts.start(1, 50);
        buffer.insert({1, 40 * c + 3}, inserted);

        rows.layouts = 0;
        starts.start(1, 50);
        QVERIFY2(rows.layouts <= 4, qPrintable(QString::number(rows.layouts)));
        const QString &text = buffer.line_text(1);
        for (int chunk = 1, previous = 0; chunk <= 50; ++chunk) {
            const int start = starts.start(1, chunk);
            QVERIFY(start > previous);
            QCOMPARE(text[start - 1], u' ');
            QVERIFY(std::abs(start - chunk * c) < c);
            previous = start;
        }
    }

    // Letters typed early in a line move a later segment's text until its fixed start
    // passes its nominal place and falls back to an earlier word: the rows from there soon
    // meet the old ones, and the walk to a far chunk of that segment ends there.
    void rows_after_a_fixed_start_that_moved_meet_their_old_places()
    {
        TextBuffer buffer;
        buffer.set_text(QStringLiteral("abcdefg ").repeated((chunks_per_segment + 60) * c / 8));
        WordRows rows{&buffer};
        ChunkStarts starts(buffer, std::ref(rows));
        QObject::connect(&buffer, &TextBuffer::edited,
                         [&](const TextEdit &edit) { starts.follow(edit); });
        const int far = chunks_per_segment + 50;
        starts.start(1, far);
        const int fixed = starts.start(1, chunks_per_segment);
        int typed = 0;
        do {
            buffer.insert({1, 3}, QStringLiteral("z"));
            ++typed;
        } while (line_chunk_start(buffer.line_text(1), chunks_per_segment) == fixed + typed);

        rows.layouts = 0;
        const int start = starts.start(1, far);
        QVERIFY2(rows.layouts <= 2, qPrintable(QString::number(rows.layouts)));
        QCOMPARE(buffer.line_text(1)[start - 1], u' ');
        QVERIFY(std::abs(start - far * c) < c);
        QCOMPARE(starts.start(1, chunks_per_segment),
                 line_chunk_start(buffer.line_text(1), chunks_per_segment));
    }
};

QTEST_APPLESS_MAIN(ChunkStartsTest)
#include "chunk_starts_test.moc"
