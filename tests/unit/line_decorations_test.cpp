#include "text/layout/line_decorations.h"

#include "support/text_position_testing.h"
#include "text/buffer/range_set.h"
#include "text/buffer/text_buffer.h"
#include "text/layout/column_map.h"

#include <QTest>

namespace {

// One decoration as the test reads it: which format, and the layout indexes it covers.
struct Part
{
    char kind;  // 's' selected, 'h' highlighted, 'b' both, 'p' preedit
    int start;
    int length;
    friend bool operator==(const Part &, const Part &) = default;
};

// Adds each range in turn to a fresh RangeSet.
RangeSet range_set(const QList<TextRange> &ranges)
{
    RangeSet set;
    for (const TextRange &r : ranges)
        set.add(r);
    return set;
}

// The decorations of a span of a text with the given selected and highlighted ranges.
LineDecorations decorations_of(const QString &text, const LayoutSpan &span,
                               const QList<TextRange> &selected,
                               const QList<TextRange> &highlighted, const DecorationStyle &style)
{
    TextBuffer buffer;
    buffer.set_text(text);
    ColumnMap columns(buffer);
    return line_decorations(span, columns, range_set(selected), range_set(highlighted), style);
}

// The box a table's letter names: s selected, h highlighted, b both, none without a letter.
std::optional<QBrush> box_named(char letter, const DecorationStyle &style)
{
    switch (letter) {
    case 's':
        return style.selected.background();
    case 'h':
        return style.highlighted.background();
    case 'b':
        return style.selected_highlighted.background();
    // Any other letter, char(0) included, means no box at all.
    default:
        return std::nullopt;
    }
}

DecorationStyle test_style()
{
    // The three backgrounds differ so parts_of can tell the formats apart by equality; the preedit
    // format is the only one with an underline.
    DecorationStyle style;
    style.selected.setBackground(Qt::blue);
    style.highlighted.setBackground(Qt::yellow);
    style.selected_highlighted.setBackground(Qt::green);
    style.preedit.setFontUnderline(true);
    return style;
}

QList<Part> parts_of(const LineDecorations &decorations, const DecorationStyle &style)
{
    QList<Part> parts;
    for (const QTextLayout::FormatRange &f : decorations.formats) {
        // A format equal to none of the three styles is read as the preedit.
        const char kind = f.format == style.selected               ? 's'
                          : f.format == style.highlighted          ? 'h'
                          : f.format == style.selected_highlighted ? 'b'
                                                                   : 'p';
        parts.append({kind, f.start, f.length});
    }
    return parts;
}

}  // namespace

// Registers Part so that a QList<Part> can be a test data column.
Q_DECLARE_METATYPE(Part)

class LineDecorationsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The text's line 2 is "a😀bcdef" (UTF-16: a, pair, b, c, d, e, f); the layout shows
    // all of it unless the row says otherwise.
    void decorations_data()
    {
        QTest::addColumn<QList<TextRange>>("selected");
        QTest::addColumn<QList<TextRange>>("highlighted");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("preedit_at");
        QTest::addColumn<QList<Part>>("parts");
        QTest::addColumn<char>("line_end_box");  // 's', 'h', 'b' or 0
        const QList<TextRange> none;
        QTest::newRow("nothing") << none << none << 0 << -1 << QList<Part>{} << char(0);
        // Columns 1 to 3 cover the pair and b, which is UTF-16 1 to 4: start 1, length 3.
        QTest::newRow("selection in UTF-16 indexes after a pair")
            << QList<TextRange>{{{2, 1}, {2, 3}}} << none << 0 << -1 << QList<Part>{{'s', 1, 3}}
            << char(0);
        QTest::newRow("selection from the line above, over the line end")
            << QList<TextRange>{{{1, 1}, {3, 0}}} << none << 0 << -1 << QList<Part>{{'s', 0, 8}}
            << 's';
        // Highlight columns 0 to 6 are UTF-16 0 to 7, selection columns 2 to 4 are UTF-16 3 to 5;
        // parts come highlight first, then selection, then the blended overlap.
        QTest::newRow("highlight first, selection over it, the overlap blended")
            << QList<TextRange>{{{2, 2}, {2, 4}}} << QList<TextRange>{{{2, 0}, {2, 6}}} << 0 << -1
            << QList<Part>{{'h', 0, 7}, {'s', 3, 2}, {'b', 3, 2}} << char(0);
        QTest::newRow("match inside a larger selection stays visible")
            << QList<TextRange>{{{1, 0}, {3, 1}}} << QList<TextRange>{{{2, 1}, {2, 3}}} << 0 << -1
            << QList<Part>{{'h', 1, 3}, {'s', 0, 8}, {'b', 1, 3}} << 's';
        // Selection from column 5 (UTF-16 6) and highlight from column 6 (UTF-16 7) both run over
        // the line end, so the overlap is 7, 1 and the line end box is blended.
        QTest::newRow("selected and highlighted line end: blended box")
            << QList<TextRange>{{{2, 5}, {3, 0}}} << QList<TextRange>{{{2, 6}, {3, 0}}} << 0 << -1
            << QList<Part>{{'h', 7, 1}, {'s', 6, 2}, {'b', 7, 1}} << 'b';
        QTest::newRow("highlighted line end") << none << QList<TextRange>{{{2, 6}, {3, 0}}} << 0
                                              << -1 << QList<Part>{{'h', 7, 1}} << 'h';
        // The selection is UTF-16 4 to 6; a three-unit preedit at 2 pushes it to 7, and the
        // preedit part comes after the selection.
        QTest::newRow("preedit shifts what follows it")
            << QList<TextRange>{{{2, 3}, {2, 5}}} << none << 0 << 2
            << QList<Part>{{'s', 7, 2}, {'p', 2, 3}} << char(0);
        // With the layout starting at UTF-16 4, the selection 0 to 5 keeps only its last unit, at
        // layout index 0.
        QTest::newRow("layout from index 4: ranges before it start at 0")
            << QList<TextRange>{{{2, 0}, {2, 4}}} << none << 4 << -1 << QList<Part>{{'s', 0, 1}}
            << char(0);
        QTest::newRow("selection on another line: nothing")
            << QList<TextRange>{{{3, 0}, {3, 2}}} << none << 0 << -1 << QList<Part>{} << char(0);
    }
    void decorations()
    {
        QFETCH(QList<TextRange>, selected);
        QFETCH(QList<TextRange>, highlighted);
        QFETCH(int, from);
        QFETCH(int, preedit_at);
        QFETCH(QList<Part>, parts);
        QFETCH(char, line_end_box);
        const LayoutSpan span{2, from, 8, true, preedit_at, preedit_at >= 0 ? 3 : 0};
        const DecorationStyle style = test_style();
        const LineDecorations decorations = decorations_of(
            QStringLiteral("xyz\na\U0001F600bcdef\nuvw"), span, selected, highlighted, style);
        QCOMPARE(parts_of(decorations, style), parts);
        QCOMPARE(decorations.line_end_box, box_named(line_end_box, style));
    }

    void text_that_takes_no_room_shows_a_box_data()
    {
        QTest::addColumn<QList<TextRange>>("selected");
        QTest::addColumn<QList<TextRange>>("highlighted");
        QTest::addColumn<char>("box");
        const QList<TextRange> none;
        // Only the zero-width character is selected, not the line end, yet the box still shows.
        QTest::newRow("selected, line end not")
            << QList<TextRange>{{{2, 0}, {2, 1}}} << none << 's';
        QTest::newRow("highlighted") << none << QList<TextRange>{{{2, 0}, {2, 1}}} << 'h';
        QTest::newRow("neither") << none << none << char(0);
    }

    // A line of one zero-width space: when selected or highlighted it shows the box that a
    // selected line end shows.
    void text_that_takes_no_room_shows_a_box()
    {
        QFETCH(QList<TextRange>, selected);
        QFETCH(QList<TextRange>, highlighted);
        QFETCH(char, box);
        LayoutSpan span{2, 0, 1, true, -1, 0};
        span.takes_no_room = true;
        const DecorationStyle style = test_style();
        const LineDecorations decorations =
            decorations_of(QStringLiteral("x\n\u200B\ny"), span, selected, highlighted, style);
        QCOMPARE(decorations.line_end_box, box_named(box, style));
    }
};

QTEST_MAIN(LineDecorationsTest)
#include "line_decorations_test.moc"
