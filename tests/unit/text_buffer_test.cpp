/*
 * Tests TextBuffer against ModelText, a plain model that holds the text as lines of code points.
 * Fixed rows cover kept characters, position clamping and stepping, range text, line-feed and
 * surrogate counting, edit reports, mark movement, and line independence, including a line of over
 * a million units. A seeded run then applies thousands of edits to buffer and model alike and
 * compares them after each one. The rows expect the buffer to end in one terminating line feed
 * that edits cannot remove.
 */
#include "support/text_position_testing.h"
#include "text/buffer/text_buffer.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

#include <string>
#include <vector>

namespace {

// The reference model: the text as lines of code points, the terminating line feed implicit.
struct ModelText
{
    // Starts as one empty line, like an empty buffer.
    std::vector<std::u32string> lines{U""};

    static ModelText from(const QString &text)
    {
        ModelText model;
        // The default empty line is dropped first. The push after the loop adds the last line,
        // which is empty when the text is empty or ends in a line feed.
        model.lines.clear();
        std::u32string line;
        // Only a line feed splits lines; a CR or a separator stays inside its line.
        for (char32_t c : text.toUcs4()) {
            if (c == U'\n') {
                model.lines.push_back(line);
                line.clear();
            } else {
                line.push_back(c);
            }
        }
        model.lines.push_back(line);
        return model;
    }

    // One line past the last at column 0: the position just after the terminating line feed.
    TextPosition end() const { return {int(lines.size()) + 1, 0}; }

    // A line below 1 goes to the start and a line past the last goes to end(). Otherwise the
    // column is clamped into the line, so (1,99) on "abc" gives (1,3).
    TextPosition clamped(TextPosition p) const
    {
        if (p.line < 1)
            return {1, 0};
        if (p.line > int(lines.size()))
            return end();
        return {p.line, std::clamp(p.column, 0, int(lines[size_t(p.line - 1)].size()))};
    }

    TextPosition clamped_to_last_line(TextPosition p) const
    {
        p = clamped(p);
        // end() folds onto the end of the last line, so an edit aimed at the end of the text lands
        // before the terminating line feed.
        return p == end() ? TextPosition{int(lines.size()), int(lines.back().size())} : p;
    }

    std::u32string flat() const
    {
        std::u32string all;
        for (const auto &line : lines)
            all += line + U'\n';
        return all;
    }

    // Each earlier line adds its length plus one for its line feed. end() sums every line and so
    // gives the full flat size.
    size_t offset(TextPosition p) const
    {
        p = clamped(p);
        size_t result = 0;
        for (int line = 1; line < p.line; ++line)
            result += lines[size_t(line - 1)].size() + 1;
        return result + size_t(p.column);
    }

    // An offset equal to a line's length stays at that line's end. An offset past the last line
    // feed falls through to end().
    TextPosition position(size_t offset) const
    {
        for (int line = 1; line <= int(lines.size()); ++line) {
            const size_t length = lines[size_t(line - 1)].size();
            if (offset <= length)
                return {line, int(offset)};
            offset -= length + 1;
        }
        return end();
    }

    void replace(TextPosition start, TextPosition stop, const std::u32string &text)
    {
        std::u32string all = flat();
        // With the final line feed dropped, no replace can reach it; from() and flat() restore it
        // implicitly.
        all.pop_back();  // the terminating line feed stays out of reach
        const size_t first = offset(start);
        // stop is capped at the text's last character and kept no smaller than first, so a
        // reversed range removes nothing.
        const size_t last = std::max(first, std::min(offset(stop), all.size()));
        all.replace(first, last - first, text);
        *this = from(QString::fromUcs4(all.data(), qsizetype(all.size())));
    }

    QString text() const
    {
        const std::u32string all = flat();
        return QString::fromUcs4(all.data(), qsizetype(all.size()));
    }
};

// Converts to code points so that model offsets count the same units as the buffer's columns.
std::u32string ucs4(const QString &text)
{
    const QList<uint> units = text.toUcs4();
    return {units.begin(), units.end()};
}

// One emoji: two UTF-16 units, one code point, one column.
const QString astral = QString::fromUcs4(U"\U0001F600");

// Longer than the lines that an edit moves out of their block with room to spare.
constexpr int long_line = 1'100'000;

// One edit of a line: `removed` code points from `column` on, else `text` inserted there.
struct Edit
{
    int column = 0;
    // When above zero, the edit removes and text is ignored.
    int removed = 0;
    QString text;
};

}  // namespace

// Registers Edit so that QList<Edit> can serve as a test data column.
Q_DECLARE_METATYPE(Edit)

class TextBufferTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void empty_text_is_one_line_feed()
    {
        TextBuffer buffer;
        QCOMPARE(buffer.whole_text(), QStringLiteral("\n"));
        QCOMPARE(buffer.line_count(), 1);
        // The end of the text lies past the single line feed at (2,0); the end of the last line is
        // (1,0).
        QCOMPARE(buffer.end_of_text(), (TextPosition{2, 0}));
        QCOMPARE(buffer.end_of_last_line(), (TextPosition{1, 0}));
        // The count includes the terminating line feed, so an empty buffer holds 1.
        QCOMPARE(buffer.character_count(), 1);
    }

    // Every character but the line feed is kept as it came, and only the line feed ends a
    // line.
    void characters_round_trip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lines");
        // The CR stays a character of its line; only the line feed of CR LF splits, giving two
        // lines.
        QTest::newRow("carriage return") << QStringLiteral("a\rb\r\nc") << 2;
        QTest::newRow("line and paragraph separators") << QStringLiteral("a\u2028b\u2029c") << 1;
        QTest::newRow("noncharacters FDD0 FDD1") << QStringLiteral("\uFDD0x\uFDD1") << 1;
        QTest::newRow("no-break space") << QStringLiteral("a\u00A0b") << 1;
        QTest::newRow("byte order mark") << QStringLiteral("\uFEFFa") << 1;
        QTest::newRow("NUL") << QString(QChar(0)) + QStringLiteral("a") + QChar(0) << 1;
        QTest::newRow("astral") << astral + QStringLiteral("\n") + astral << 2;
        // Two line feeds make three lines, the last one empty, before the terminating feed.
        QTest::newRow("only line feeds") << QStringLiteral("\n\n") << 3;
    }

    void characters_round_trip()
    {
        QFETCH(QString, text);
        QFETCH(int, lines);
        TextBuffer buffer;
        buffer.set_text(text);
        // Both set_text and an insertion into an empty buffer must give back the text unchanged,
        // plus the terminating line feed.
        QCOMPARE(buffer.whole_text(), text + QLatin1Char('\n'));
        QCOMPARE(buffer.line_count(), lines);
        TextBuffer typed;
        typed.insert({1, 0}, text);
        QCOMPARE(typed.whole_text(), text + QLatin1Char('\n'));
    }

    // Each row gives a position, the clamped position expected, and where advancing n characters
    // lands; a line end counts as one character.
    void position_rules_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<TextPosition>("position");
        QTest::addColumn<qint64>("n");
        QTest::addColumn<TextPosition>("nearest");
        QTest::addColumn<TextPosition>("advanced");

        const QString abc = QStringLiteral("abc\nde");
        QTest::newRow("inside a line") << abc << TextPosition{1, 1} << qint64(1)
                                       << TextPosition{1, 1} << TextPosition{1, 2};
        // From (1,2), two steps pass "c" and the line feed, reaching (2,0).
        QTest::newRow("line end counts one") << abc << TextPosition{1, 2} << qint64(2)
                                             << TextPosition{1, 2} << TextPosition{2, 0};
        // The column first clamps to 3, then one step crosses the line feed.
        QTest::newRow("column beyond its line") << abc << TextPosition{1, 99} << qint64(1)
                                                << TextPosition{1, 3} << TextPosition{2, 0};
        // A line past the text clamps to (3,0), the end of the text, and advancing by 0 stays
        // there.
        QTest::newRow("line beyond the text") << abc << TextPosition{9, 4} << qint64(0)
                                              << TextPosition{3, 0} << TextPosition{3, 0};
        QTest::newRow("line zero") << abc << TextPosition{0, 5} << qint64(0)
                                   << TextPosition{1, 0} << TextPosition{1, 0};
        QTest::newRow("negative column") << abc << TextPosition{2, -3} << qint64(0)
                                         << TextPosition{2, 0} << TextPosition{2, 0};
        // From (2,1), one step reaches the end of "de" before the terminating feed; the next row's
        // two steps pass it to (3,0).
        QTest::newRow("onto the terminating line feed") << abc << TextPosition{2, 1} << qint64(1)
                                                        << TextPosition{2, 1} << TextPosition{2, 2};
        QTest::newRow("past the terminating line feed")
            << abc << TextPosition{2, 1} << qint64(2) << TextPosition{2, 1} << TextPosition{3, 0};
        QTest::newRow("stops at the end of the text")
            << abc << TextPosition{1, 0} << qint64(1000) << TextPosition{1, 0} << TextPosition{3, 0};
        // Two steps back from (2,1) pass "d" and the line feed, landing at the end of "abc".
        QTest::newRow("backwards across a line end")
            << abc << TextPosition{2, 1} << qint64(-2) << TextPosition{2, 1} << TextPosition{1, 3};
        QTest::newRow("backwards stops at the start")
            << abc << TextPosition{1, 2} << qint64(-50) << TextPosition{1, 2} << TextPosition{1, 0};
        QTest::newRow("astral is one column")
            << astral + astral + QStringLiteral("x") << TextPosition{1, 1} << qint64(1)
            << TextPosition{1, 1} << TextPosition{1, 2};
        // Column 3 clamps to 2 because the line is two code points, though four UTF-16 units.
        QTest::newRow("astral line clamps in code points")
            << astral + astral << TextPosition{1, 3} << qint64(1) << TextPosition{1, 2}
            << TextPosition{2, 0};
        // An empty text still has its terminating feed, so one step reaches (2,0).
        QTest::newRow("empty text") << QString() << TextPosition{1, 0} << qint64(1)
                                    << TextPosition{1, 0} << TextPosition{2, 0};
    }

    void position_rules()
    {
        QFETCH(QString, text);
        QFETCH(TextPosition, position);
        QFETCH(qint64, n);
        QFETCH(TextPosition, nearest);
        QFETCH(TextPosition, advanced);
        TextBuffer buffer;
        buffer.set_text(text);
        QCOMPARE(buffer.clamped(position), nearest);
        QCOMPARE(buffer.advanced(position, n), advanced);
    }

    void text_of_a_range_data()
    {
        QTest::addColumn<TextPosition>("start");
        QTest::addColumn<TextPosition>("end");
        QTest::addColumn<QString>("expected");
        QTest::newRow("inside a line") << TextPosition{1, 1} << TextPosition{1, 3} << "bc";
        QTest::newRow("across a line end") << TextPosition{1, 2} << TextPosition{2, 1} << "c\nd";
        // Ending at (3,0), the end of the text, includes the terminating line feed.
        QTest::newRow("whole text keeps the terminating line feed")
            << TextPosition{1, 0} << TextPosition{3, 0} << "abc\nde\n";
        // A reversed range gives empty text; its ends are not swapped.
        QTest::newRow("end before start") << TextPosition{2, 1} << TextPosition{1, 0} << "";
        // (1,50) clamps to the end of "abc" and (70,0) to the end of the text, so the range holds
        // a line feed, "de" and the terminating feed.
        QTest::newRow("positions taken as nearest")
            << TextPosition{1, 50} << TextPosition{70, 0} << "\nde\n";
    }

    void text_of_a_range()
    {
        QFETCH(TextPosition, start);
        QFETCH(TextPosition, end);
        QFETCH(QString, expected);
        TextBuffer buffer;
        buffer.set_text(QStringLiteral("abc\nde"));
        QCOMPARE(buffer.text(start, end), expected);
    }

    void shape_of_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("line_feeds");
        QTest::addColumn<bool>("has_surrogates");
        QTest::newRow("empty") << QString() << 0 << false;
        QTest::newRow("no final feed") << QStringLiteral("a\nb") << 1 << false;
        QTest::newRow("feeds only") << QStringLiteral("\n\n\n") << 3 << false;
        // Only U+000A counts, so a lone CR adds no feed.
        QTest::newRow("CR LF counts its feed, a lone CR none")
            << QStringLiteral("a\r\nb\rc\r\n") << 2 << false;
        QTest::newRow("NUL is no feed") << QString::fromUtf16(u"a\0b\n", 4) << 1 << false;
        QTest::newRow("pair") << QString::fromUcs4(U"x\U0001F600\n") << 1 << true;
        QTest::newRow("lone high surrogate") << QString(QChar(0xD800)) << 0 << true;
        QTest::newRow("lone low surrogate at the end")
            << QStringLiteral("ab\n") + QChar(0xDFFF) << 1 << true;
        // Code points just outside D800-DFFF do not count as surrogates.
        QTest::newRow("next to the surrogates: U+D7FF, U+E000, U+FFFD, U+FEFF")
            << QStringLiteral("\uD7FF\uE000\n\uFFFD\uFEFF") << 1 << false;
    }

    void shape_of()
    {
        QFETCH(QString, text);
        QFETCH(int, line_feeds);
        QFETCH(bool, has_surrogates);
        // The scope operator reaches the free function, which the slot of the same name would
        // otherwise hide.
        QCOMPARE(::shape_of(text), (TextShape{line_feeds, has_surrogates}));
    }

    // A text given with its shape makes the same lines as the text alone.
    void set_text_with_its_shape_data() { shape_of_data(); }

    void set_text_with_its_shape()
    {
        QFETCH(QString, text);
        TextBuffer alone;
        alone.set_text(text);
        TextBuffer shaped;
        // Passing the precomputed shape must produce the same lines as letting the buffer count
        // them.
        shaped.set_text(text, ::shape_of(text));
        QCOMPARE(shaped.line_count(), alone.line_count());
        for (int line = 1; line <= alone.line_count(); ++line) {
            QCOMPARE(shaped.line_text(line), alone.line_text(line));
            QCOMPARE(shaped.line_length(line), alone.line_length(line));
        }
        // The expected text gains one terminating line feed.
        QCOMPARE(shaped.whole_text(), text + u'\n');
    }

    void terminating_line_feed_cannot_be_deleted()
    {
        TextBuffer buffer;
        buffer.set_text(QStringLiteral("abc\n"));
        // Removing up to the end of the text takes "abc" and its written feed but leaves the
        // terminating one.
        buffer.remove({1, 0}, buffer.end_of_text());
        QCOMPARE(buffer.whole_text(), QStringLiteral("\n"));
        // Inserting at the end of the text lands before the terminating feed, and insert returns
        // the position after the new text.
        const TextPosition end = buffer.insert(buffer.end_of_text(), QStringLiteral("xy"));
        QCOMPARE(buffer.whole_text(), QStringLiteral("xy\n"));
        QCOMPARE(end, (TextPosition{1, 2}));
    }

    // Lone surrogates that an edit brings together make one character.
    void lone_surrogates_joined_by_edits()
    {
        const QChar high(0xD83D);
        const QChar low(0xDE00);
        TextBuffer buffer;
        buffer.set_text(QString(high) + QStringLiteral("x") + low);
        QCOMPARE(buffer.line_length(1), 3);
        // Removing "x" brings the halves together, so the line becomes one code point and one step
        // crosses it whole.
        buffer.remove({1, 1}, {1, 2});
        QCOMPARE(buffer.line_length(1), 1);
        QCOMPARE(buffer.advanced({1, 0}, 1), (TextPosition{1, 1}));

        buffer.set_text(QString(high));
        // The low surrogate inserted right after a lone high one pairs with it, so the length is
        // 3, not 4.
        buffer.insert({1, 1}, QString(low) + QStringLiteral("ab"));
        QCOMPARE(buffer.line_length(1), 3);
        buffer.set_text(QString(low));
        buffer.insert({1, 0}, QStringLiteral("a\n") + high);
        QCOMPARE(buffer.line_length(2), 1);
        QCOMPARE(buffer.whole_text(), QStringLiteral("a\n") + high + low + QStringLiteral("\n"));
    }

    void edits_are_reported()
    {
        TextBuffer buffer;
        buffer.set_text(QStringLiteral("abc\ndef"));
        QList<TextEdit> edits;
        // The lambda collects the reported edits in order.
        connect(&buffer, &TextBuffer::edited, this, [&](const TextEdit &e) { edits.append(e); });
        buffer.insert({1, 1}, QStringLiteral("X\nY"));
        buffer.remove({1, 0}, {2, 1});
        QCOMPARE(edits.size(), 2);
        QCOMPARE(edits[0].start, (TextPosition{1, 1}));
        // An insertion reports removed_end equal to its start, and inserted_end after the new
        // text: "X\nY" at (1,1) ends at (2,1).
        QCOMPARE(edits[0].removed_end, (TextPosition{1, 1}));
        QCOMPARE(edits[0].inserted_end, (TextPosition{2, 1}));
        QCOMPARE(edits[1].removed_end, (TextPosition{2, 1}));
        // A removal reports the old end as removed_end and its start as inserted_end, since
        // nothing was inserted.
        QCOMPARE(edits[1].inserted_end, (TextPosition{1, 0}));
    }

    void marks_follow_edits_data()
    {
        QTest::addColumn<TextPosition>("edit_start");
        QTest::addColumn<TextPosition>("edit_end");
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<TextPosition>("left_mark");
        QTest::addColumn<TextPosition>("right_mark");
        // Marks stand at (1, 2) in "abcd\nefgh".
        QTest::newRow("insertion before") << TextPosition{1, 0} << TextPosition{1, 0} << "XY"
                                          << TextPosition{1, 4} << TextPosition{1, 4};
        // At the mark, gravity decides: the left mark stays before "XY" and the right mark moves
        // after it.
        QTest::newRow("insertion at the mark") << TextPosition{1, 2} << TextPosition{1, 2}
                                               << "XY" << TextPosition{1, 2} << TextPosition{1, 4};
        // An insertion after the mark leaves it in place, even one containing a line feed.
        QTest::newRow("insertion after") << TextPosition{1, 3} << TextPosition{1, 3} << "X\nY"
                                         << TextPosition{1, 2} << TextPosition{1, 2};
        QTest::newRow("line end inserted before") << TextPosition{1, 1} << TextPosition{1, 1}
                                                  << "\n" << TextPosition{2, 1} << TextPosition{2, 1};
        // A mark inside deleted text collapses to the deletion's start for both gravities.
        QTest::newRow("deletion around the mark") << TextPosition{1, 1} << TextPosition{2, 1}
                                                  << "" << TextPosition{1, 1} << TextPosition{1, 1};
        // Deleting "a" before the mark moves it from column 2 to 1.
        QTest::newRow("deletion before") << TextPosition{1, 0} << TextPosition{1, 1} << ""
                                         << TextPosition{1, 1} << TextPosition{1, 1};
    }

    void marks_follow_edits()
    {
        QFETCH(TextPosition, edit_start);
        QFETCH(TextPosition, edit_end);
        QFETCH(QString, inserted);
        QFETCH(TextPosition, left_mark);
        QFETCH(TextPosition, right_mark);
        TextBuffer buffer;
        buffer.set_text(QStringLiteral("abcd\nefgh"));
        QList<TextEdit> edits;
        connect(&buffer, &TextBuffer::edited, this, [&](const TextEdit &e) { edits.append(e); });
        // Each row is played as a removal, then an insertion at the same start; the marks follow
        // every reported edit in order.
        buffer.remove(edit_start, edit_end);
        buffer.insert(edit_start, inserted);
        TextPosition left{1, 2};
        TextPosition right{1, 2};
        for (const TextEdit &edit : edits) {
            left = moved_by_edit(left, edit, Gravity::left);
            right = moved_by_edit(right, edit, Gravity::right);
        }
        QCOMPARE(left, left_mark);
        QCOMPARE(right, right_mark);
    }

    // A whole text set at once keeps its lines in one block of memory; each must still
    // behave as a string of its own.
    void lines_of_one_text_stay_independent()
    {
        QString caller = QStringLiteral("ab\n中文\n\nlast");
        TextBuffer buffer;
        buffer.set_text(caller);
        QCOMPARE(caller, QStringLiteral("ab\n中文\n\nlast"));  // the caller's copy untouched
        // A copy taken before any edit must keep its text whatever the buffer does to its own
        // line.
        const QString kept = buffer.line_text(2);
        buffer.insert({2, 1}, QStringLiteral("x"));
        buffer.insert({1, 2}, QStringLiteral("yy"));
        buffer.remove({4, 0}, {4, 2});
        QCOMPARE(kept, QStringLiteral("中文"));
        // "yy" follows "ab", "x" falls between the two ideographs, and the first two letters of
        // "last" are gone.
        QCOMPARE(buffer.whole_text(), QStringLiteral("abyy\n中x文\n\nst\n"));
        for (int line = 1; line <= buffer.line_count(); ++line) {
            const QString &text = buffer.line_text(line);
            QCOMPARE(text.utf16()[text.size()], u'\0');  // ends like a string of its own
        }
        buffer.set_text(QString());
        QCOMPARE(kept, QStringLiteral("中文"));  // outlives the block's other lines
    }

    // A line of over a million units moves out of its block with room to spare at its first
    // edit, and again when a paste outgrows the room; each time the line, its neighbours of
    // the same block and a copy a reader kept must hold what they held.
    void long_line_edits_data()
    {
        QTest::addColumn<QList<Edit>>("edits");
        const int middle = long_line / 2;
        QTest::newRow("a letter in the middle") << QList<Edit>{{middle, 0, QStringLiteral("x")}};
        // After "a" goes in, the line has long_line + 1 characters, so column long_line + 1 puts
        // "z" at its end.
        QTest::newRow("letters at both ends")
            << QList<Edit>{{0, 0, QStringLiteral("a")}, {long_line + 1, 0, QStringLiteral("z")}};
        // Three characters are deleted, then one CJK character is typed at the same column.
        QTest::newRow("delete first, then type")
            << QList<Edit>{{middle, 3, QString()}, {middle, 0, QStringLiteral("中")}};
        // The paste is 137,500 emoji: 137,500 columns but 275,000 UTF-16 units.
        QTest::newRow("a key, then a paste larger than the room") << QList<Edit>{
            {middle, 0, QStringLiteral("x")}, {middle, 0, astral.repeated(long_line / 8)}};
    }

    void long_line_edits()
    {
        QFETCH(QList<Edit>, edits);
        // Digits only, 1,100,000 of them, so each column is one UTF-16 unit and expected can be
        // edited with the same columns.
        const QString line = QStringLiteral("0123456789").repeated(long_line / 10);
        TextBuffer buffer;
        buffer.set_text(QStringLiteral("head\n") + line + QStringLiteral("\ntail"));
        const QString kept = buffer.line_text(2);
        QString expected = line;
        for (const Edit &edit : edits) {
            // Columns count code points; the table's edits stand before any astral character.
            if (edit.removed > 0) {
                buffer.remove({2, edit.column}, {2, edit.column + edit.removed});
                expected.remove(edit.column, edit.removed);
            } else {
                buffer.insert({2, edit.column}, edit.text);
                expected.insert(edit.column, edit.text);
            }
            // Checking after each edit covers every move of the line, not only the final state.
            QCOMPARE(buffer.line_text(2), expected);
        }
        // line_length counts code points, so expected is measured through toUcs4, where each emoji
        // counts once.
        QCOMPARE(buffer.line_length(2), int(expected.toUcs4().size()));
        // The line must have a NUL just past its last UTF-16 unit.
        QCOMPARE(buffer.line_text(2).utf16()[expected.size()], u'\0');
        // kept was copied before any edit and must still hold the original line.
        QCOMPARE(kept, line);
        QCOMPARE(buffer.line_text(1), QStringLiteral("head"));
        QCOMPARE(buffer.line_text(3), QStringLiteral("tail"));
    }

    // A few thousand random insertions and deletions, checked against the model after each.
    void random_edits_match_the_model()
    {
        // The fixed seed makes every run apply the same edits.
        QRandomGenerator random(20261215);
        // The pieces mix line feeds, CR LF, a line separator, NUL, CJK and astral text, so edits
        // cross every kind of character the buffer keeps as it came.
        const QStringList pieces{QStringLiteral("a"),      QStringLiteral("\n"),
                                 QStringLiteral("中文"),   QStringLiteral("\r\n"),
                                 astral,                   QStringLiteral("x\ny\nz"),
                                 QStringLiteral("\u2028"), QString(QChar(0)),
                                 QStringLiteral(" \t")};
        // Each round starts from a whole text set at once, whose lines share one block.
        const auto random_text = [&] {
            QString text;
            // bounded(0, 40) gives 0 to 39 pieces, so the text can be empty.
            for (int k = random.bounded(0, 40); k > 0; --k)
                text += pieces[random.bounded(int(pieces.size()))];
            return text;
        };
        TextBuffer buffer;
        ModelText model;
        for (int step = 0; step < 4000; ++step) {
            const int lines = int(model.lines.size());
            // Lines run from -1 to two past the last and columns from -1 to 11, so many positions
            // fall outside the text and test clamping.
            const TextPosition a{random.bounded(-1, lines + 3), random.bounded(-1, 12)};
            const TextPosition b{random.bounded(-1, lines + 3), random.bounded(-1, 12)};
            if (random.bounded(3) != 0) {
                QString text;
                for (int k = random.bounded(1, 4); k > 0; --k)
                    text += pieces[random.bounded(int(pieces.size()))];
                // The model inserts where the buffer will, with the position clamped onto the last
                // line, before the terminating feed.
                const TextPosition at = model.clamped_to_last_line(a);
                const TextPosition end = buffer.insert(a, text);
                model.replace(at, at, ucs4(text));
                // The returned end must lie as many code points after the insertion point as the
                // text holds.
                QCOMPARE(end, model.position(model.offset(at) + ucs4(text).size()));
            } else {
                // Both ends are ordered and then clamped onto the last line, so the model removes
                // only what lies before the terminating feed.
                const TextPosition from = model.clamped_to_last_line(std::min(a, b));
                const TextPosition to = model.clamped_to_last_line(std::max(a, b));
                buffer.remove(std::min(a, b), std::max(a, b));
                model.replace(from, to, U"");
            }
            QCOMPARE(buffer.whole_text(), model.text());
            QCOMPARE(buffer.line_count(), int(model.lines.size()));
            QCOMPARE(buffer.clamped(a), model.clamped(a));
            const qint64 n = random.bounded(-20, 20);
            const size_t target = size_t(
                std::clamp<qint64>(qint64(model.offset(a)) + n, 0, qint64(model.flat().size())));
            // The target is the model offset moved by n and clamped to the whole text, terminating
            // feed included; from near the start with n = -20 it is 0.
            QCOMPARE(buffer.advanced(a, n), model.position(target));
            // distance is signed, so b before a gives a negative count.
            QCOMPARE(buffer.distance(a, b), qint64(model.offset(b)) - qint64(model.offset(a)));
            // Once the text passes 400 characters, both restart from a fresh text set at once, so
            // later steps again edit lines made by set_text.
            if (buffer.character_count() > 400) {
                QString text = random_text();
                model = ModelText::from(text);
                // The model is built from the text before it is moved into the buffer.
                buffer.set_text(std::move(text));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TextBufferTest)
#include "text_buffer_test.moc"
