/*
 * Checks parse_font_size on typed font size entries: each row gives the text, the expected kind
 * and the expected size, with size 0 for every rejected entry. Decimal digits of any script, mixed
 * freely and padded with spaces, tabs or ideographic spaces, give a size capped at max_font_size.
 * Entries of zeros alone are the zero kind; signs, points, units, inner spaces, other numeric
 * symbols and lone surrogates make an entry not a number.
 */
#include "fonts/font_size.h"

#include <QTest>

using Kind = FontSizeEntry::Kind;

class FontSizeTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parsing_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("size");
        // Two helpers build the rows, so accepted entries carry Kind::size and rejected ones
        // always expect size 0; the kind is stored and compared as an int.
        const auto size = [](const char *name, const QString &entry, int points) {
            QTest::newRow(name) << entry << int(Kind::size) << points;
        };
        const auto rejected = [](const char *name, const QString &entry, Kind kind) {
            QTest::newRow(name) << entry << int(kind) << 0;
        };
        size("ASCII digits", u"18"_qs, 18);
        size("leading zeros", u"007"_qs, 7);
        size("full-width digits", u"１８"_qs, 18);
        size("Arabic-Indic and ASCII mixed",
             u"\u0661"
             "2"_qs,
             12);
        size("Devanagari, Thai and full-width mixed", u"\u0967\u0E52\uFF13"_qs, 123);
        size("mathematical digits outside the BMP", u"\U0001D7CF\U0001D7D6"_qs, 18);
        size("Kawi digits (Unicode 15)", u"\U00011F51\U00011F59"_qs, 19);
        size("Nag Mundari digits (Unicode 15)", u"\U0001E4F2\U0001E4F0"_qs, 20);
        // A \U escape takes exactly eight hex digits, so the final 5 is an ASCII digit after a
        // Kawi zero and a Kawi five, read as 055, that is 55.
        size("Kawi and ASCII digits mixed", u"\U00011F50\U00011F555"_qs, 55);
        size("spaces, tabs and ideographic spaces around", u" \t\u300018\u3000\t "_qs, 18);
        size("largest applied size", QString::number(max_font_size), max_font_size);
        // Values above the limit are clamped, not rejected; 1 followed by 99 zeros, far beyond any
        // integer type, must clamp as well.
        size("one above the largest", QString::number(max_font_size + 1), max_font_size);
        size("hundred digits", u"1"_qs + QString(99, u'0'), max_font_size);
        // Even 200 leading zeros followed by 100 nines still ends at max_font_size.
        size("hundred digits after many zeros", QString(200, u'0') + u"9"_qs.repeated(100),
             max_font_size);
        rejected("zero", u"0"_qs, Kind::zero);
        rejected("zeros only", u"000"_qs, Kind::zero);
        rejected("full-width zeros", u" ００ "_qs, Kind::zero);
        rejected("empty", QString(), Kind::not_a_number);
        rejected("white space only", u" \u3000\t"_qs, Kind::not_a_number);
        rejected("space between digits", u"1 8"_qs, Kind::not_a_number);
        rejected("minus sign", u"-5"_qs, Kind::not_a_number);
        rejected("plus sign", u"+5"_qs, Kind::not_a_number);
        rejected("decimal point", u"1.5"_qs, Kind::not_a_number);
        rejected("unit", u"12pt"_qs, Kind::not_a_number);
        rejected("letters", u"abc"_qs, Kind::not_a_number);
        rejected("superscript two", u"\u00B2"_qs, Kind::not_a_number);
        rejected("circled one", u"\u2460"_qs, Kind::not_a_number);
        rejected("Roman numeral", u"\u2163"_qs, Kind::not_a_number);
        rejected("CJK numeral", u"十八"_qs, Kind::not_a_number);
        rejected("zero-width space inside", u"1\u200B8"_qs, Kind::not_a_number);
        // A Kawi zero alone is the zero kind like an ASCII zero, while a Nag Mundari sign and the
        // code point right after the Kawi digits are not digits.
        rejected("Kawi zero only", u"\U00011F50"_qs, Kind::zero);
        rejected("Nag Mundari sign, not a digit", u"\U0001E4EF"_qs, Kind::not_a_number);
        rejected("unassigned after the Kawi digits", u"\U00011F5A"_qs, Kind::not_a_number);
        // A lone high surrogate after a valid digit makes the whole entry not a number.
        rejected("lone surrogate", u"1"_qs + QChar(0xD835), Kind::not_a_number);
    }
    void parsing()
    {
        QFETCH(QString, entry);
        QFETCH(int, kind);
        QFETCH(int, size);
        const FontSizeEntry result = parse_font_size(entry);
        QCOMPARE(int(result.kind), kind);
        QCOMPARE(result.size, size);
    }
};

QTEST_GUILESS_MAIN(FontSizeTest)
#include "font_size_test.moc"
