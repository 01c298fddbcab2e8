/*
 * Tests is_white_space against a fixed table of 29 code points that must count as white space, and
 * against their neighbours and look-alikes, which must not. It then tests trimmed(), which drops
 * such white space from both ends of a string and keeps inner white space and every character
 * outside the set.
 */
#include "rules/white_space.h"

#include <QTest>

class WhiteSpaceTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void membership_data()
    {
        QTest::addColumn<uint>("code_point");
        QTest::addColumn<bool>("white");
        const uint members[] = {0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x1C,   0x1D,   0x1E,
                                0x1F,   0x20,   0x85,   0xA0,   0x1680, 0x2000, 0x2001, 0x2002,
                                0x2003, 0x2004, 0x2005, 0x2006, 0x2007, 0x2008, 0x2009, 0x200A,
                                0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
        // Holds the table at 29 entries, so adding or dropping a member fails the build until the
        // count is changed with it.
        static_assert(std::size(members) == 29);
        // One row for each code point, named by its hex value, so a failure names the code point
        // that went wrong.
        for (const uint c : members)
            QTest::addRow("U+%04X is white space", c) << c << true;
        // Neighbours of every run of the set, and look-alikes that are not in it.
        const uint others[] = {0x00,     0x08,     0x0E,     0x1B,   0x21,    0x84,    0x86,
                               0x9F,     0xA1,     0x167F,   0x1681, 0x180E,  0x1FFF,  0x200B,
                               0x2027,   0x202A,   0x202E,   0x2030, 0x205E,  0x2060,  0x2FFF,
                               0x3001,   0xFEFF,   0xD800,   0xDC00, 0x10000, 0x1D7CE, 0xE0020,
                               0x10FFFF, 0x110020, 0x100020, 0x20020};
        // The list includes the surrogate values D800 and DC00 and values above U+10FFFF, which
        // are not scalar values; is_white_space must answer false for them as well.
        for (const uint c : others)
            QTest::addRow("U+%04X is not", c) << c << false;
    }
    void membership()
    {
        QFETCH(uint, code_point);
        QFETCH(bool, white);
        // The uint from the table is passed as char32_t, so values above U+10FFFF reach the
        // function unchanged.
        QCOMPARE(is_white_space(char32_t(code_point)), white);
    }

    void trimming_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << QString() << QString();
        // Every character of this row is in the set, so nothing is left; the expected value is a
        // null QString.
        QTest::newRow("white space only") << u" \t\u3000\u00A0\r\n"_qs << QString();
        QTest::newRow("inner white space kept") << u"  a b\u3000c  "_qs << u"a b\u3000c"_qs;
        // U+001C to U+001F are members, so they are trimmed from both sides of the x.
        QTest::newRow("information separators trimmed") << u"\x1C\x1F"
                                                           "x\x1D"_qs
                                                        << u"x"_qs;
        // U+200B and U+FEFF appear in the list of non-members, so they stay even at the ends, and
        // so does the space beside each of them.
        QTest::newRow("zero-width space and BOM kept")
            << u"\u200B x \uFEFF"_qs << u"\u200B x \uFEFF"_qs;
        // Each astral character is two UTF-16 units. Trimming must stop at the first unit and the
        // last one without splitting a pair, and the U+2003 between them stays.
        QTest::newRow("astral character at both ends")
            << u" \U0001D7CE\u2003\U0001F600 "_qs << u"\U0001D7CE\u2003\U0001F600"_qs;
        // The leading U+3000 and the trailing tab are trimmed. The lone surrogates, now at the
        // ends, are not white space, so the space between them stays.
        QTest::newRow("lone surrogates are not white space")
            << u"\u3000"_qs + QChar(0xD800) + u" "_qs + QChar(0xDC00) + u"\t"_qs
            << QString(QChar(0xD800)) + u" "_qs + QChar(0xDC00);
    }
    void trimming()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // trimmed()'s result is turned into a QString before it is compared with the expected
        // text.
        QCOMPARE(trimmed(text).toString(), expected);
    }
};

QTEST_GUILESS_MAIN(WhiteSpaceTest)
#include "white_space_test.moc"
