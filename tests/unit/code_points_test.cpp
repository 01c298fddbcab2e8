/*
 * Checks the UTF-16 helpers that count code points, step over them and map columns to indexes. A
 * surrogate pair counts and steps as one code point, and a lone high or low surrogate counts as
 * one of its own. Each data function pairs inputs with expected results, and its test function
 * compares one helper's answer against each row.
 */
#include "text/buffer/code_points.h"

#include <QTest>

namespace {

const QString pair = QStringLiteral("\U0001F600");  // two UTF-16 units
const QChar high(0xD83D);                           // a lone high surrogate
const QChar low(0xDE00);                            // a lone low surrogate

}  // namespace

class CodePointsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void counting_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("ASCII") << QStringLiteral("abc") << 3;
        QTest::newRow("a pair is one") << QString(u'a' + pair + u'b') << 3;
        QTest::newRow("lone high then letter") << QString(QString(high) + u'a') << 2;
        QTest::newRow("lone low first") << QString(QString(low) + u'a') << 2;
        // Only a high unit followed by a low one forms a pair, so the reversed order counts as two
        // code points.
        QTest::newRow("low before high is two") << QString(QString(low) + high) << 2;
        QTest::newRow("high at the end") << QString(QStringLiteral("ab") + high) << 3;
        QTest::newRow("two pairs") << QString(pair + pair) << 2;
    }
    void counting()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        QCOMPARE(code_point_count(text), count);
    }

    // The text "a😀b" followed by a lone high surrogate: units a, H, L, b, H.
    void stepping_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("next");
        QTest::addColumn<int>("previous");
        QTest::addColumn<bool>("splits");
        // A -1 marks a step the row does not check, because nothing lies before index 0 or after
        // index 5.
        QTest::newRow("start") << 0 << 1 << -1 << false;
        QTest::newRow("before the pair") << 1 << 3 << 0 << false;
        // Index 2 falls between the high and the low unit, so a step either way leaves the pair:
        // forward to 3, back to 1.
        QTest::newRow("inside the pair") << 2 << 3 << 1 << true;
        // From index 3 the step back skips the whole pair and lands on 1, not on the low unit at
        // 2.
        QTest::newRow("after the pair") << 3 << 4 << 1 << false;
        QTest::newRow("before the lone high") << 4 << 5 << 3 << false;
        QTest::newRow("end") << 5 << -1 << 4 << false;
    }
    void stepping()
    {
        QFETCH(int, index);
        QFETCH(int, next);
        QFETCH(int, previous);
        QFETCH(bool, splits);
        const QString text = QString(u'a' + pair + u'b') + high;
        QCOMPARE(splits_pair(text, index), splits);
        if (next >= 0)
            QCOMPARE(next_code_point(text, index), next);
        if (previous >= 0)
            QCOMPARE(previous_code_point(text, index), previous);
    }

    void column_to_index_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("index");
        const QString mixed = QString(u'a' + pair + u'b') + high;
        QTest::newRow("column 0") << mixed << 0 << 0;
        QTest::newRow("after a") << mixed << 1 << 1;
        // Columns count code points, so column 2 (the b) sits at UTF-16 index 3, after the pair's
        // two units.
        QTest::newRow("after the pair") << mixed << 2 << 3;
        QTest::newRow("after the lone high") << mixed << 4 << 5;
        // A column beyond the end, here 9 in a text of four code points, clamps to the text's
        // length of 5 units.
        QTest::newRow("past the end stops there") << mixed << 9 << 5;
        QTest::newRow("negative is the start") << mixed << -1 << 0;
        QTest::newRow("empty") << QString() << 3 << 0;
    }
    void column_to_index()
    {
        QFETCH(QString, text);
        QFETCH(int, column);
        QFETCH(int, index);
        QCOMPARE(utf16_index_of_column(text, column), index);
    }
};

QTEST_APPLESS_MAIN(CodePointsTest)
#include "code_points_test.moc"
