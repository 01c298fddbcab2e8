/*
 * Checks the caret motions against a TextBuffer filled from a string. The motions are character,
 * code point and word steps in both directions, the word range at a position, line edges and the
 * nearest caret stop. Each test slot reads the rows of its matching _data slot, builds a fresh
 * buffer with buffer_with, and compares the returned TextPosition or TextRange with the expected
 * one. Positions are {line, column} with lines from 1 and columns counted in code points, so a
 * surrogate pair is one column, while a character step covers a whole grapheme cluster. The rows
 * cover line ends, the end of text, columns past a line, astral text and CR LF line ends.
 */
#include "text/buffer/text_motion.h"

#include "support/text_position_testing.h"
#include "text/buffer/text_buffer.h"

#include <QTest>

#include <memory>

namespace {

// The buffer is returned on the heap, and callers dereference the temporary inside one full
// expression, which keeps it alive through the motion call and the QCOMPARE of its result.
std::unique_ptr<TextBuffer> buffer_with(const QString &text)
{
    auto buffer = std::make_unique<TextBuffer>();
    buffer->set_text(text);
    return buffer;
}

// Lines "ab😀", "" and "c": the pair is one column.
const QString characters = QStringLiteral("ab\U0001F600\n\nc");
// Lines "ab" before CR LF, a line of only CR LF, and "x", a lone CR, "y " before the CR
// of the last line: a CR before a line feed belongs to the line end.
const QString crlf = QStringLiteral("ab\r\n\r\nx\ry \r");
// Words, punctuation and runs of white space.
const QString words = QStringLiteral("foo_bar, baz  qux\n  x\n\U0001F600\U0001F600 a");

// Column layout for rows that map one starting position to one expected position; word_at and
// line_edges declare their own columns.
void add_columns()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<TextPosition>("from");
    QTest::addColumn<TextPosition>("to");
}

}  // namespace

// QtTest runs each private slot, and a slot named X_data feeds rows to X, which fetches them by
// column name.
class TextMotionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void next_character_data()
    {
        add_columns();
        QTest::newRow("inside a line") << characters << TextPosition{1, 0} << TextPosition{1, 1};
        QTest::newRow("over a pair") << characters << TextPosition{1, 2} << TextPosition{1, 3};
        QTest::newRow("line end to next line")
            << characters << TextPosition{1, 3} << TextPosition{2, 0};
        QTest::newRow("over an empty line")
            << characters << TextPosition{2, 0} << TextPosition{3, 0};
        QTest::newRow("end of last line stays")
            << characters << TextPosition{3, 1} << TextPosition{3, 1};
        QTest::newRow("end of text: stays at last line end")
            << characters << TextPosition{4, 0} << TextPosition{3, 1};
        QTest::newRow("column past the end: from the line end")
            << characters << TextPosition{1, 9} << TextPosition{2, 0};
        // Columns count code points: e plus U+0301 is two columns but one character, so one step
        // moves from 0 to 2.
        QTest::newRow("over e and its combining acute")
            << QStringLiteral("e\u0301x") << TextPosition{1, 0} << TextPosition{1, 2};
        // Each regional indicator is one astral code point, so the flag takes columns 0 and 1 and
        // one step lands on 2.
        QTest::newRow("over a flag of two regional indicators")
            << QStringLiteral("\U0001F1E8\U0001F1F3x") << TextPosition{1, 0} << TextPosition{1, 2};
        QTest::newRow("CR LF: before the CR to the next line")
            << crlf << TextPosition{1, 2} << TextPosition{2, 0};
        QTest::newRow("CR LF: from inside it, as from before it")
            << crlf << TextPosition{1, 3} << TextPosition{2, 0};
        QTest::newRow("CR LF: over a line of only CR LF")
            << crlf << TextPosition{2, 0} << TextPosition{3, 0};
        QTest::newRow("CR LF: a lone CR is a character")
            << crlf << TextPosition{3, 1} << TextPosition{3, 2};
        // Column 4 is the final CR, taken as the end of the last line, so there is nothing further
        // to step to.
        QTest::newRow("CR LF: before the last CR stays")
            << crlf << TextPosition{3, 4} << TextPosition{3, 4};
    }
    void next_character()
    {
        QFETCH(QString, text);
        QFETCH(TextPosition, from);
        QFETCH(TextPosition, to);
        QCOMPARE(::next_character(*buffer_with(text), from), to);
    }

    void previous_character_data()
    {
        add_columns();
        QTest::newRow("start stays") << characters << TextPosition{1, 0} << TextPosition{1, 0};
        QTest::newRow("back over a pair") << characters << TextPosition{1, 3} << TextPosition{1, 2};
        QTest::newRow("line start to previous line end")
            << characters << TextPosition{2, 0} << TextPosition{1, 3};
        QTest::newRow("inside the last line")
            << characters << TextPosition{3, 1} << TextPosition{3, 0};
        // Woman, zero-width joiner and girl are three code points at columns 1 to 3 forming one
        // cluster, so the step from 4 goes back to 1.
        QTest::newRow("back over a joined emoji sequence")
            << QStringLiteral("a\U0001F469\u200D\U0001F467") << TextPosition{1, 4}
            << TextPosition{1, 1};
        QTest::newRow("CR LF: line start to before the CR")
            << crlf << TextPosition{2, 0} << TextPosition{1, 2};
        QTest::newRow("CR LF: over a line of only CR LF")
            << crlf << TextPosition{3, 0} << TextPosition{2, 0};
        // From between CR and LF the motion acts as from before the CR at 2, so one step back
        // passes b and lands on 1.
        QTest::newRow("CR LF: from inside it, back over the last letter")
            << crlf << TextPosition{1, 3} << TextPosition{1, 1};
        QTest::newRow("CR LF: back over a lone CR")
            << crlf << TextPosition{3, 2} << TextPosition{3, 1};
    }

    // Unlike previous_character, a step goes back one code point even inside a cluster, as the
    // combining mark and half-flag rows show; line crossing and the text start work the same.
    void previous_code_point_data()
    {
        add_columns();
        QTest::newRow("only the combining mark")
            << QStringLiteral("e\u0301x") << TextPosition{1, 2} << TextPosition{1, 1};
        QTest::newRow("half a flag")
            << QStringLiteral("\U0001F1E8\U0001F1F3") << TextPosition{1, 2} << TextPosition{1, 1};
        QTest::newRow("line start to previous line end")
            << characters << TextPosition{2, 0} << TextPosition{1, 3};
        QTest::newRow("start stays") << characters << TextPosition{1, 0} << TextPosition{1, 0};
        QTest::newRow("CR LF: line start to before the CR")
            << crlf << TextPosition{2, 0} << TextPosition{1, 2};
        QTest::newRow("CR LF: a lone CR alone") << crlf << TextPosition{3, 2} << TextPosition{3, 1};
    }
    void previous_code_point()
    {
        QFETCH(QString, text);
        QFETCH(TextPosition, from);
        QFETCH(TextPosition, to);
        QCOMPARE(::previous_code_point(*buffer_with(text), from), to);
    }
    // Fed by previous_character_data, which shares the three-column layout.
    void previous_character()
    {
        QFETCH(QString, text);
        QFETCH(TextPosition, from);
        QFETCH(TextPosition, to);
        QCOMPARE(::previous_character(*buffer_with(text), from), to);
    }

    // A step crosses one run of word characters or of punctuation and then the white space after
    // it, stopping at a line end; from a line end it moves to the next line's start.
    void next_word_data()
    {
        add_columns();
        QTest::newRow("word with underscore, up to the comma")
            << words << TextPosition{1, 0} << TextPosition{1, 7};
        QTest::newRow("punctuation, then its space")
            << words << TextPosition{1, 7} << TextPosition{1, 9};
        QTest::newRow("word, then a run of spaces")
            << words << TextPosition{1, 9} << TextPosition{1, 14};
        QTest::newRow("last word to the line end")
            << words << TextPosition{1, 14} << TextPosition{1, 17};
        QTest::newRow("line end to next line")
            << words << TextPosition{1, 17} << TextPosition{2, 0};
        QTest::newRow("leading spaces only") << words << TextPosition{2, 0} << TextPosition{2, 2};
        QTest::newRow("a run of emoji is one step, with its space")
            << words << TextPosition{3, 0} << TextPosition{3, 3};
        // From column 3 the step ends at 5, after 编辑, so Han text is split into dictionary words
        // and not taken as one run.
        QTest::newRow("a Chinese dictionary word")
            << QStringLiteral("我们的编辑器") << TextPosition{1, 3} << TextPosition{1, 5};
        // The two bold letters are astral, one column each at 0 and 1, then the space at 2, so the
        // step ends at 3.
        QTest::newRow("astral letters are a word")
            << QStringLiteral("𝐀𝐁 x") << TextPosition{1, 0} << TextPosition{1, 3};
        QTest::newRow("a run of slashes is one step")
            << QStringLiteral("a//b") << TextPosition{1, 1} << TextPosition{1, 3};
        QTest::newRow("Han letters are word characters")
            << QStringLiteral("中文 abc") << TextPosition{1, 0} << TextPosition{1, 3};
        // {3,4} is the end of the last line of words.
        QTest::newRow("end of text stays") << words << TextPosition{3, 4} << TextPosition{3, 4};
        QTest::newRow("CR LF: last word and its space, up to the CR")
            << crlf << TextPosition{3, 2} << TextPosition{3, 4};
        QTest::newRow("CR LF: before the CR to the next line")
            << crlf << TextPosition{1, 2} << TextPosition{2, 0};
        QTest::newRow("CR LF: a word up to the CR")
            << crlf << TextPosition{1, 0} << TextPosition{1, 2};
    }
    void next_word()
    {
        QFETCH(QString, text);
        QFETCH(TextPosition, from);
        QFETCH(TextPosition, to);
        QCOMPARE(::next_word(*buffer_with(text), from), to);
    }

    // A backward step skips white space first, then one run of word or punctuation characters; at
    // a line start it goes to the previous line's end.
    void previous_word_data()
    {
        add_columns();
        QTest::newRow("last word") << words << TextPosition{1, 17} << TextPosition{1, 14};
        QTest::newRow("spaces, then a word") << words << TextPosition{1, 14} << TextPosition{1, 9};
        QTest::newRow("space, then punctuation")
            << words << TextPosition{1, 9} << TextPosition{1, 7};
        QTest::newRow("word with underscore") << words << TextPosition{1, 7} << TextPosition{1, 0};
        QTest::newRow("start of text stays") << words << TextPosition{1, 0} << TextPosition{1, 0};
        QTest::newRow("line start to previous line end")
            << words << TextPosition{2, 0} << TextPosition{1, 17};
        QTest::newRow("only spaces before: to the line start")
            << words << TextPosition{2, 2} << TextPosition{2, 0};
        QTest::newRow("a Chinese dictionary word")
            << QStringLiteral("我们的编辑器") << TextPosition{1, 5} << TextPosition{1, 3};
        // 𠮷 is one astral code point at column 3, so the step from 4 goes back one column.
        QTest::newRow("an astral ideograph")
            << QStringLiteral("ab 𠮷") << TextPosition{1, 4} << TextPosition{1, 3};
        QTest::newRow("CR LF: line start to before the CR")
            << crlf << TextPosition{2, 0} << TextPosition{1, 2};
        // {1,3} counts as {1,2}, before the CR, so the step goes back over ab to 0.
        QTest::newRow("CR LF: from inside it, to the word's start")
            << crlf << TextPosition{1, 3} << TextPosition{1, 0};
    }
    void previous_word()
    {
        QFETCH(QString, text);
        QFETCH(TextPosition, from);
        QFETCH(TextPosition, to);
        QCOMPARE(::previous_word(*buffer_with(text), from), to);
    }

    // The result is the segment that covers or starts at the position: a word, a punctuation run
    // or a space run. At a line end it takes the segment before, and on an empty line it is an
    // empty range.
    void word_at_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<TextPosition>("at");
        QTest::addColumn<TextRange>("word");
        const QString text = QStringLiteral("foo bar, baz\n\nx\U0001F600y");
        QTest::newRow("inside a word") << text << TextPosition{1, 1} << TextRange{{1, 0}, {1, 3}};
        QTest::newRow("at a word's end: the space after it")
            << text << TextPosition{1, 3} << TextRange{{1, 3}, {1, 4}};
        QTest::newRow("punctuation alone")
            << text << TextPosition{1, 7} << TextRange{{1, 7}, {1, 8}};
        QTest::newRow("line end: the last word")
            << text << TextPosition{1, 12} << TextRange{{1, 9}, {1, 12}};
        QTest::newRow("empty line: nothing")
            << text << TextPosition{2, 0} << TextRange{{2, 0}, {2, 0}};
        QTest::newRow("columns count the pair as one")
            << text << TextPosition{3, 2} << TextRange{{3, 2}, {3, 3}};
        QTest::newRow("a Chinese dictionary word")
            << QStringLiteral("我们的编辑器") << TextPosition{1, 4} << TextRange{{1, 3}, {1, 5}};
        QTest::newRow("a run of punctuation")
            << QStringLiteral("a...b") << TextPosition{1, 2} << TextRange{{1, 1}, {1, 4}};
        // The CR counts as the line end, so the range is the word before it, as at {1,12} above.
        QTest::newRow("CR LF: on the CR, the last word")
            << crlf << TextPosition{1, 2} << TextRange{{1, 0}, {1, 2}};
        QTest::newRow("CR LF: inside it, the last word")
            << crlf << TextPosition{1, 3} << TextRange{{1, 0}, {1, 2}};
        QTest::newRow("CR LF: a line of only CR LF, nothing")
            << crlf << TextPosition{2, 0} << TextRange{{2, 0}, {2, 0}};
        QTest::newRow("CR LF: a space before the CR, without it")
            << crlf << TextPosition{3, 3} << TextRange{{3, 3}, {3, 4}};
    }
    void word_at()
    {
        QFETCH(QString, text);
        QFETCH(TextPosition, at);
        QFETCH(TextRange, word);
        QCOMPARE(::word_at(*buffer_with(text), at), word);
    }

    // line_start and line_end give a line's first and last caret positions, the end being before
    // any CR that ends the line. line_at runs to the next line's start, taking in the line end,
    // except on the last line, where it stops at the line end.
    void line_edges_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<TextPosition>("at");
        QTest::addColumn<TextPosition>("start");
        QTest::addColumn<TextPosition>("end");
        QTest::addColumn<TextRange>("line");
        QTest::newRow("first line") << characters << TextPosition{1, 2} << TextPosition{1, 0}
                                    << TextPosition{1, 3} << TextRange{{1, 0}, {2, 0}};
        QTest::newRow("empty line") << characters << TextPosition{2, 0} << TextPosition{2, 0}
                                    << TextPosition{2, 0} << TextRange{{2, 0}, {3, 0}};
        QTest::newRow("last line: no terminating line feed")
            << characters << TextPosition{3, 0} << TextPosition{3, 0} << TextPosition{3, 1}
            << TextRange{{3, 0}, {3, 1}};
        QTest::newRow("end of text: the last line")
            << characters << TextPosition{4, 0} << TextPosition{3, 0} << TextPosition{3, 1}
            << TextRange{{3, 0}, {3, 1}};
        QTest::newRow("CR LF: the end before the CR, the line with CR and LF")
            << crlf << TextPosition{1, 3} << TextPosition{1, 0} << TextPosition{1, 2}
            << TextRange{{1, 0}, {2, 0}};
        // {2,1} sits between the CR and LF of a line holding only them.
        QTest::newRow("CR LF: a line of only CR LF")
            << crlf << TextPosition{2, 1} << TextPosition{2, 0} << TextPosition{2, 0}
            << TextRange{{2, 0}, {3, 0}};
        QTest::newRow("CR LF: the last line without its CR")
            << crlf << TextPosition{3, 0} << TextPosition{3, 0} << TextPosition{3, 4}
            << TextRange{{3, 0}, {3, 4}};
    }
    void line_edges()
    {
        QFETCH(QString, text);
        QFETCH(TextPosition, at);
        QFETCH(TextPosition, start);
        QFETCH(TextPosition, end);
        QFETCH(TextRange, line);
        // Kept in a named pointer, unlike in the other slots, because three calls use the same
        // buffer.
        const auto buffer = buffer_with(text);
        QCOMPARE(line_start(*buffer, at), start);
        QCOMPARE(line_end(*buffer, at), end);
        QCOMPARE(line_at(*buffer, at), line);
    }

    // A position no caret should rest on goes to the nearest stop before it: between CR and LF,
    // past a line end or past the text. Positions that are already stops come back unchanged.
    void caret_stop_data()
    {
        add_columns();
        QTest::newRow("between CR and LF: before the CR")
            << crlf << TextPosition{1, 3} << TextPosition{1, 2};
        QTest::newRow("before the CR stays") << crlf << TextPosition{1, 2} << TextPosition{1, 2};
        QTest::newRow("past the line: before the CR")
            << crlf << TextPosition{1, 9} << TextPosition{1, 2};
        QTest::newRow("inside a line of only CR LF: its start")
            << crlf << TextPosition{2, 1} << TextPosition{2, 0};
        QTest::newRow("after a lone CR stays") << crlf << TextPosition{3, 2} << TextPosition{3, 2};
        QTest::newRow("end of text: before the last CR")
            << crlf << TextPosition{4, 0} << TextPosition{3, 4};
        QTest::newRow("end of a line feed line stays")
            << characters << TextPosition{1, 3} << TextPosition{1, 3};
    }
    void caret_stop()
    {
        QFETCH(QString, text);
        QFETCH(TextPosition, from);
        QFETCH(TextPosition, to);
        QCOMPARE(::caret_stop(*buffer_with(text), from), to);
    }
};

// The slots run without creating a QApplication, and the .moc include provides the meta-object for
// a Q_OBJECT class declared in this .cpp file.
QTEST_APPLESS_MAIN(TextMotionTest)
#include "text_motion_test.moc"
