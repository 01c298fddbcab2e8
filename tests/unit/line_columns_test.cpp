/*
 * Checks LineColumns, which maps between columns and UTF-16 indexes in a line, where a surrogate
 * pair is one column and every other unit, lone surrogates included, is one. column_starts is a
 * plain reference that walks the whole text, and compare_with_reference checks the column count
 * and both mappings at every column, the end included. One test counts fixed and random lines at
 * once; the other applies 200 random edits and after each asks the columns to follow from the
 * first changed column.
 */
#include "text/buffer/line_chunks.h"
#include "text/buffer/line_columns.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// The reference: UTF-16 index of every column, the end included.
QList<int> column_starts(const QString &text)
{
    QList<int> starts;
    // A high surrogate takes the next unit along only when that unit is a low surrogate; otherwise
    // it is a column of one unit.
    for (int i = 0; i < text.size();) {
        starts.append(i);
        i += (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2
                                                                                                : 1;
    }
    starts.append(int(text.size()));
    return starts;
}

// A line of single units, pairs and lone surrogates, long enough for several marks.
QString random_line(QRandomGenerator &random, int length)
{
    QString text;
    // Half the additions are letters, a quarter pairs and a quarter lone high surrogates; a pair
    // added when one unit short leaves the line one unit longer than length.
    while (text.size() < length) {
        switch (random.bounded(4)) {
        case 0:
            text += QStringLiteral("\U0001F600");
            break;
        case 1:
            text += QChar(0xD800 + random.bounded(0x400));  // lone high surrogate
            break;
        default:
            text += QChar(u'a' + random.bounded(26));
        }
    }
    return text;
}

void compare_with_reference(const LineColumns &columns, const QString &text)
{
    const QList<int> starts = column_starts(text);
    QCOMPARE(columns.columns(), int(starts.size()) - 1);
    for (int column = 0; column < starts.size(); ++column) {
        QCOMPARE(columns.utf16_index(text, column), starts[column]);
        QCOMPARE(columns.column_of(text, starts[column]), column);
    }
    // A column past the end maps to the text's size.
    QCOMPARE(columns.utf16_index(text, int(starts.size()) + 5), int(text.size()));
}

}  // namespace

class LineColumnsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void counts_like_the_reference_data()
    {
        QTest::addColumn<QString>("text");
        const int c = line_chunk_size;
        QTest::newRow("one pair") << QStringLiteral("\U0001F600");
        // c - 1 letters put a pair across index c, where a chunk mark falls; the next row puts a
        // lone low surrogate right at c.
        QTest::newRow("pair split at a mark")
            << QStringLiteral("x").repeated(c - 1) + QStringLiteral("\U0001F600").repeated(c);
        QTest::newRow("pairs only") << QStringLiteral("\U0001F600").repeated(3 * c);
        QTest::newRow("lone surrogate at a mark")
            << QStringLiteral("x").repeated(c) + QChar(0xDC00) + QStringLiteral("\U0001F600");
        // A fixed seed gives the same random rows on every run.
        QRandomGenerator random(7);
        QTest::newRow("random") << random_line(random, 5 * c);
    }

    void counts_like_the_reference()
    {
        QFETCH(QString, text);
        LineColumns columns;
        columns.count(1, text);
        QVERIFY(columns.holds(1));
        compare_with_reference(columns, text);
    }

    void follows_edits_like_a_fresh_count()
    {
        QRandomGenerator random(11);
        QString text = random_line(random, 4 * line_chunk_size);
        LineColumns columns;
        columns.count(1, text);
        for (int round = 0; round < 200; ++round) {
            const QList<int> starts = column_starts(text);
            const int column = int(random.bounded(starts.size()));
            if (random.bounded(2) == 0) {
                // Insertion happens at a column start, so it never splits a pair; a removal takes
                // 1 to 4 whole columns and is skipped at the end column.
                text.insert(starts[column], random_line(random, 1 + random.bounded(5)));
            } else if (column + 1 < starts.size()) {
                const int end = std::min(int(starts.size()) - 1, column + 1 + random.bounded(4));
                text.remove(starts[column], starts[end] - starts[column]);
            }
            // column is the first column the edit touched, and the followed result must equal a
            // fresh count; a skipped removal still calls follow on unchanged text.
            columns.follow(text, column);
            compare_with_reference(columns, text);
        }
    }
};

QTEST_APPLESS_MAIN(LineColumnsTest)
#include "line_columns_test.moc"
