#include "text/buffer/line_ends.h"

#include "text/buffer/text_buffer.h"

#include <QTest>

// A line's end as the caret sees it, and the line break Return puts into the line.
class LineEndsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void line_end_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("before_end");
        QTest::addColumn<int>("end_column");
        QTest::addColumn<QString>("line_break");
        // "abc\r" ends at column 3 with "abc" before the end, because its trailing CR is part of
        // the line end.
        QTest::newRow("CR LF") << QStringLiteral("abc\r") << QStringLiteral("abc") << 3
                               << QStringLiteral("\r\n");
        QTest::newRow("line feed")
            << QStringLiteral("abc") << QStringLiteral("abc") << 3 << QStringLiteral("\n");
        // A line holding only its CR ends at column 0 with nothing before it, yet still counts as
        // a CR LF line.
        QTest::newRow("only CR LF")
            << QStringLiteral("\r") << QString() << 0 << QStringLiteral("\r\n");
        QTest::newRow("empty") << QString() << QString() << 0 << QStringLiteral("\n");
        QTest::newRow("a lone CR inside the line is text")
            << QStringLiteral("a\rb") << QStringLiteral("a\rb") << 3 << QStringLiteral("\n");
        // Only the final CR is trimmed, so "a\r\r" keeps "a\r" and ends at column 2.
        QTest::newRow("of two CRs only the last is the line end's")
            << QStringLiteral("a\r\r") << QStringLiteral("a\r") << 2 << QStringLiteral("\r\n");
        // End columns count code points: the emoji is two UTF-16 units but ends at column 1.
        QTest::newRow("columns count a surrogate pair as one")
            << QStringLiteral("\U0001F600\r") << QStringLiteral("\U0001F600") << 1
            << QStringLiteral("\r\n");
    }
    void line_end()
    {
        QFETCH(QString, line);
        QFETCH(QString, before_end);
        QFETCH(int, end_column);
        QFETCH(QString, line_break);
        TextBuffer buffer;
        buffer.set_text(QStringLiteral("first\n") + line + QStringLiteral("\nlast"));
        QCOMPARE(text_before_line_end(buffer, 2).toString(), before_end);
        QCOMPARE(line_end_column(buffer, 2), end_column);
        QCOMPARE(line_break_for(buffer, 2), line_break);
    }

    void pasted_text_from_another_program_data()
    {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("pasted");
        QTest::newRow("Windows lines")
            << QStringLiteral("one\r\ntwo\r\n") << QStringLiteral("one\ntwo\n");
        QTest::newRow("a CR alone stays") << QStringLiteral("a\rb\r") << QStringLiteral("a\rb\r");
        // "\r\r\n" reads as a CR followed by CR LF, and only the CR LF turns into a line feed.
        QTest::newRow("CR CR LF keeps the first CR")
            << QStringLiteral("a\r\r\nb") << QStringLiteral("a\r\nb");
        // A CR after a line feed forms no pair, so the text passes unchanged.
        QTest::newRow("LF CR stays") << QStringLiteral("a\n\rb") << QStringLiteral("a\n\rb");
    }
    void pasted_text_from_another_program()
    {
        QFETCH(QString, clipboard);
        QFETCH(QString, pasted);
        QCOMPARE(pasted_line_ends(clipboard), pasted);
    }
};

QTEST_APPLESS_MAIN(LineEndsTest)
#include "line_ends_test.moc"
