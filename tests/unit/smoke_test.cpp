/*
 * Checks that a new buffer's whole text is one line feed.
 */
#include "text/text_buffer.h"

#include <QTest>

class SmokeTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void buffer_starts_empty()
    {
        TextBuffer buffer;
        QCOMPARE(buffer.whole_text(), QStringLiteral("\n"));
    }
};

QTEST_GUILESS_MAIN(SmokeTest)
#include "smoke_test.moc"
