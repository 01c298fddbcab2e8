/*
 * Tests how a line of text is split into word, punctuation and white-space units, and the caret
 * motions and double-click selection built on those units. Cases are written as marked strings:
 * parse() strips the marks and records their indexes in a Marked, and describe() prints the units
 * as "text:kind" pieces so a list of units compares as a string list. Further slots check that
 * next_word_start and previous_word_start stop at the same places, and that a line too long to
 * split whole gives the same units far into it as a short line does.
 */
#include "text/buffer/word_units.h"

#include <QTest>

namespace {

// Text with marks that the text never holds: `|` the index a motion starts from, `^` where
// it must end, `[` and `]` the unit a double-click must select.
struct Marked
{
    // The text with every mark removed; the four indexes below point into it.
    QString text;
    // -1 when the mark is absent, which is never a valid index, so a missing mark makes its
    // comparison fail.
    qsizetype from = -1;
    qsizetype to = -1;
    qsizetype unit_start = -1;
    qsizetype unit_end = -1;
};

// Each mark records the length of the clean text so far, which is the index of the next real
// character. For example, "hel|lo ^world" gives "hello world" with from 3 and to 6. If a mark
// appears twice, the last one wins.
Marked parse(const QString &marked)
{
    Marked m;
    // Iterating by QChar copies a surrogate pair as its two halves, so the indexes count UTF-16
    // units, as the functions under test do.
    for (const QChar c : marked) {
        if (c == u'|')
            m.from = m.text.size();
        else if (c == u'^')
            m.to = m.text.size();
        else if (c == u'[')
            m.unit_start = m.text.size();
        else if (c == u']')
            m.unit_end = m.text.size();
        else
            m.text += c;
    }
    return m;
}

// The units of a text as "text:kind" pieces, kinds w, p and s.
QStringList describe(const QString &text, const std::vector<WordUnit> &units)
{
    QStringList pieces;
    for (const WordUnit &unit : units) {
        // Any kind other than word and punctuation prints as 's'.
        const char kind = unit.kind == WordUnit::Kind::word          ? 'w'
                          : unit.kind == WordUnit::Kind::punctuation ? 'p'
                                                                     : 's';
        // unit.start and unit.end are taken as a half-open range of UTF-16 indexes, so the piece's
        // length is end - start.
        pieces << text.mid(unit.start, unit.end - unit.start) + QLatin1Char(':') +
                      QLatin1Char(kind);
    }
    return pieces;
}

}  // namespace

class WordUnitsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void splits_a_line_into_units_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("units");
        // The Chinese text has no spaces, so the four units cannot come from white space; the
        // expected pieces fix where the splitter must place each boundary.
        QTest::newRow("Chinese splits into dictionary words")
            << QStringLiteral("我们的编辑器") << QStringList{"我们:w", "的:w", "编辑:w", "器:w"};
        QTest::newRow("Latin words, punctuation, spaces")
            << QStringLiteral("hello, world") << QStringList{"hello:w", ",:p", " :s", "world:w"};
        // A run of punctuation is one unit however long, and a word letter on either side ends it.
        QTest::newRow("runs of punctuation are one unit")
            << QStringLiteral("a//b...c") << QStringList{"a:w", "//:p", "b:w", "...:p", "c:w"};
        QTest::newRow("white space of several kinds is one unit")
            << QStringLiteral("a \t\u3000b") << QStringList{"a:w", " \t\u3000:s", "b:w"};
        QTest::newRow("astral letters are letters")
            << QStringLiteral("𝐀𝐁 x") << QStringList{"𝐀𝐁:w", " :s", "x:w"};
        QTest::newRow("astral ideograph is a word")
            << QStringLiteral("𠮷 x") << QStringList{"𠮷:w", " :s", "x:w"};
        // Emoji come out with the punctuation kind, and two in a row merge into one unit.
        QTest::newRow("emoji are symbols")
            << QStringLiteral("😀😀 ab") << QStringList{"😀😀:p", " :s", "ab:w"};
        // Two regional indicators and a zero-width-joined sequence give a single 'p' piece
        // together, so no boundary falls inside a flag or a joined sequence.
        QTest::newRow("flags and joined emoji stay whole")
            << QStringLiteral("\U0001F1E8\U0001F1F3\U0001F469\u200D\U0001F467x")
            << QStringList{"\U0001F1E8\U0001F1F3\U0001F469\u200D\U0001F467:p", "x:w"};
        QTest::newRow("combining marks stay with their letter")
            << QStringLiteral("e\u0301te x") << QStringList{"e\u0301te:w", " :s", "x:w"};
        // These rows show that ', _ and . between letters or digits stay inside the word and do
        // not split it into punctuation.
        QTest::newRow("apostrophe, underscore and decimal point inside words")
            << QStringLiteral("it's foo_bar 3.14")
            << QStringList{"it's:w", " :s", "foo_bar:w", " :s", "3.14:w"};
        QTest::newRow("Chinese beside Latin and full-width punctuation")
            << QStringLiteral("编辑器abc。") << QStringList{"编辑:w", "器:w", "abc:w", "。:p"};
        // An empty line gives no units at all, not one empty unit.
        QTest::newRow("empty text") << QString() << QStringList{};
    }

    void splits_a_line_into_units()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, units);
        // The expected list compares against every unit in order, so a missing or extra boundary
        // anywhere in the line fails the row.
        QCOMPARE(describe(text, word_units(text)), units);
    }

    void next_word_start_data()
    {
        QTest::addColumn<QString>("marked");
        // From a word, the motion passes the word and the white space after it and stops at the
        // next unit's start.
        QTest::newRow("past a word and the spaces after it") << QStringLiteral("|hello  ^world");
        QTest::newRow("from inside a word") << QStringLiteral("hel|lo ^world");
        QTest::newRow("from white space to the next word") << QStringLiteral("hello| ^world");
        // Punctuation right after a word is a stop of its own.
        QTest::newRow("a word followed by punctuation") << QStringLiteral("|a^//b");
        QTest::newRow("a run of slashes at once") << QStringLiteral("a|//^b");
        QTest::newRow("an ellipsis and its space") << QStringLiteral("a|... ^b");
        QTest::newRow("one Chinese word") << QStringLiteral("|我们^的编辑器");
        QTest::newRow("next Chinese word") << QStringLiteral("我们的|编辑^器");
        QTest::newRow("astral letters") << QStringLiteral("|𝐀𝐁 ^x");
        QTest::newRow("astral ideograph") << QStringLiteral("|𠮷 ^x");
        QTest::newRow("emoji") << QStringLiteral("|😀😀 ^abc");
        QTest::newRow("combining marks") << QStringLiteral("|e\u0301e\u0301 ^x");
        // Trailing white space leads to the end of the text, index 3 + 3 = 6.
        QTest::newRow("trailing spaces to the end") << QStringLiteral("abc|   ^");
        // At the end of the text, and on an empty line, the motion stays where it is.
        QTest::newRow("at the end stays") << QStringLiteral("abc|^");
        QTest::newRow("empty line") << QStringLiteral("|^");
    }

    void next_word_start()
    {
        QFETCH(QString, marked);
        const Marked m = parse(marked);
        // The leading :: is needed because this slot has the same name; unqualified lookup would
        // find the member function.
        QCOMPARE(::next_word_start(m.text, m.from), m.to);
    }

    void previous_word_start_data()
    {
        QTest::addColumn<QString>("marked");
        // From after a word the motion goes back to that word's start. From a word's start it goes
        // back over the white space to the previous word's start.
        QTest::newRow("back over spaces to the word's start") << QStringLiteral("hello  ^world|");
        QTest::newRow("from a word's start to the one before") << QStringLiteral("^hello  |world");
        QTest::newRow("from inside a word") << QStringLiteral("hello ^wor|ld");
        QTest::newRow("leading spaces to the line start") << QStringLiteral("^   |abc");
        QTest::newRow("a run of slashes") << QStringLiteral("a^//|b");
        QTest::newRow("an ellipsis") << QStringLiteral("x^...|");
        QTest::newRow("the Chinese word before") << QStringLiteral("我们的^编辑|器");
        QTest::newRow("last Chinese character") << QStringLiteral("我们的编辑^器|");
        QTest::newRow("astral letters") << QStringLiteral("x ^𝐀𝐁|");
        QTest::newRow("astral ideograph") << QStringLiteral("x ^𠮷|");
        QTest::newRow("emoji") << QStringLiteral("abc ^😀|");
        // At index 0 the motion stays at 0.
        QTest::newRow("at the start stays") << QStringLiteral("^|abc");
    }

    void previous_word_start()
    {
        QFETCH(QString, marked);
        const Marked m = parse(marked);
        QCOMPARE(::previous_word_start(m.text, m.from), m.to);
    }

    // Ctrl+Right and Ctrl+Left stop at the same places, so that every start that one
    // reaches the other reaches too.
    void both_directions_find_the_same_starts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("Chinese") << QStringLiteral("我们的编辑器很好用");
        QTest::newRow("mixed") << QStringLiteral("打开 file.txt，然后𝐀𝐁 😀 x//y... 编辑器");
    }

    void both_directions_find_the_same_starts()
    {
        QFETCH(QString, text);
        // forwards starts with 0 and then records each stop up to and including text.size(). The
        // loop ends only because each call moves strictly forwards.
        QList<qsizetype> forwards{0};
        for (qsizetype i = 0; i < text.size();)
            forwards.append(i = ::next_word_start(text, i));
        // backwards starts with text.size() and prepends each stop down to 0, so both lists read
        // in ascending order and must be equal item by item.
        QList<qsizetype> backwards{text.size()};
        for (qsizetype i = text.size(); i > 0;)
            backwards.prepend(i = ::previous_word_start(text, i));
        QCOMPARE(backwards, forwards);
    }

    void unit_under_a_double_click_data()
    {
        QTest::addColumn<QString>("marked");
        // The caret inside "hello" selects the whole word, [0, 5).
        QTest::newRow("a word") << QStringLiteral("[he|llo] world");
        // A caret at the start of white space selects the white-space run, not the word before it.
        QTest::newRow("white space") << QStringLiteral("hello[|  ]world");
        QTest::newRow("a Chinese word of one character") << QStringLiteral("我们[|的]编辑器");
        QTest::newRow("a Chinese word of two") << QStringLiteral("我们的[编|辑]器");
        QTest::newRow("a run of punctuation") << QStringLiteral("a[|//]b");
        QTest::newRow("astral letters") << QStringLiteral("abc [𝐀|𝐁] x");
        // At the end of the line there is no unit after the caret, so the unit before it, "cd", is
        // taken.
        QTest::newRow("the end of the line: the last unit") << QStringLiteral("ab [cd|]");
        // An empty line gives the empty unit [0, 0).
        QTest::newRow("empty line") << QStringLiteral("[|]");
    }

    void unit_under_a_double_click()
    {
        QFETCH(QString, marked);
        const Marked m = parse(marked);
        // The caret index is the | mark; the [ and ] marks give the expected unit's ends.
        const WordUnit unit = word_unit_at(m.text, m.from);
        QCOMPARE(unit.start, m.unit_start);
        QCOMPARE(unit.end, m.unit_end);
    }

    // Far into a long line only a window around the caret is split; the units there are
    // the same as in a short line.
    void long_lines_split_like_short_ones()
    {
        // Each repetition is 20 UTF-16 units, so the loop stops at the first multiple of 20 that
        // reaches 20000.
        QString text;
        while (text.size() < 20000)
            text += QStringLiteral("我们的编辑器 hello//world ");
        // The first "编辑器" at index 10000 or later, which is far from the start of the line.
        const qsizetype at = text.indexOf(QStringLiteral("编辑器"), 10000);
        // A short line gives the two-character word 编辑, as in the "next Chinese word" row, so the
        // same span is expected here.
        QCOMPARE(::next_word_start(text, at), at + 2);
        QCOMPARE(::previous_word_start(text, at + 2), at);
        // at + 1 is inside 编辑, so the unit must be [at, at + 2).
        const WordUnit unit = word_unit_at(text, at + 1);
        QCOMPARE(unit.start, at);
        QCOMPARE(unit.end, at + 2);
        // A word longer than the window is crossed in steps that still move forwards.
        const QString long_word = QString(3000, QLatin1Char('a')) + QStringLiteral(" b");
        qsizetype i = 0;
        int steps = 0;
        // The 100-step cap keeps the loop finite. QVERIFY(next > i) fails at once if a step makes
        // no progress.
        while (i < 3001 && steps < 100) {
            const qsizetype next = ::next_word_start(long_word, i);
            QVERIFY(next > i);
            i = next;
            ++steps;
        }
        // Whatever the number of steps, the last one must land on the start of "b", index 3001,
        // and not inside the word or past it.
        QCOMPARE(i, qsizetype(3001));
    }
};

// Builds main() with no application object, since the functions under test need none.
QTEST_APPLESS_MAIN(WordUnitsTest)
#include "word_units_test.moc"
