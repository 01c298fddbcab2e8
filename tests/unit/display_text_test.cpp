/*
 * Checks display_text, which swaps NUL, the other control characters except tab and CR, and the
 * line and paragraph separators for spaces, leaving other text and astral code points as they are.
 * The size comparison comes first because each space takes the place of exactly one UTF-16 unit,
 * so positions in the shown text line up with the source text.
 */
#include "text/layout/display_text.h"

#include <QTest>

class DisplayTextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stand_ins_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain text unchanged")
            << QStringLiteral("a b\u00A0中") << QStringLiteral("a b\u00A0中");
        QTest::newRow("tab and CR kept") << QStringLiteral("a\tb\r") << QStringLiteral("a\tb\r");
        QTest::newRow("NUL") << QString(QChar(0)) + QLatin1Char('x') << QStringLiteral(" x");
        QTest::newRow("other controls")
            << QStringLiteral("\u0001\u001b\u007f\u0085") << QStringLiteral("    ");
        QTest::newRow("line and paragraph separators")
            << QStringLiteral("a\u2028b\u2029") << QStringLiteral("a b ");
        QTest::newRow("astral kept")
            << QStringLiteral("\U0001F600") << QStringLiteral("\U0001F600");
    }

    void stand_ins()
    {
        QFETCH(QString, text);
        const QString shown = display_text(text);
        QCOMPARE(shown.size(), text.size());
        QTEST(shown, "expected");
    }
};

QTEST_APPLESS_MAIN(DisplayTextTest)
#include "display_text_test.moc"
