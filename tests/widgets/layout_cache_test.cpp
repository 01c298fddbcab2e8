#include "text/layout/layout_cache.h"

#include "support/text_position_testing.h"
#include "text/buffer/line_chunks.h"
#include "text/buffer/text_buffer.h"
#include "text/layout/display_text.h"
#include "text/layout/row_breaks.h"
#include "text/layout/scroll_units.h"

#include <QTest>
#include <QTextLayout>
#include <QWidget>

#include <memory>

namespace {

// A buffer, its scroll units and a cache over a plain widget, the units and the cache
// following every edit as the editing area makes them.
struct CacheFixture
{
    TextBuffer buffer;
    ScrollUnits units;
    QWidget area;
    LayoutCache cache{buffer, units, &area, &area};

    explicit CacheFixture(const QString &text, int width = 400)
    {
        area.resize(width, 200);
        QObject::connect(&buffer, &TextBuffer::edited, &buffer, [this](const TextEdit &edit) {
            units.follow(buffer, edit);
            cache.follow(edit);
        });
        buffer.set_text(text);
    }
};

}  // namespace

class LayoutCacheTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Layouts of the lines "1" to "6" are built; after the edit, the layout of each old
    // line is either kept under its new line number or dropped and built afresh.
    void keys_follow_edits_data()
    {
        QTest::addColumn<TextPosition>("start");
        QTest::addColumn<TextPosition>("end");
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<QList<int>>("new_lines");  // per old line; 0: dropped
        QTest::newRow("typing inside line 3") << TextPosition{3, 1} << TextPosition{3, 1}
                                              << QStringLiteral("x") << QList<int>{1, 2, 0, 4, 5, 6};
        QTest::newRow("line break in line 2") << TextPosition{2, 1} << TextPosition{2, 1}
                                              << QStringLiteral("\n") << QList<int>{1, 0, 4, 5, 6, 7};
        QTest::newRow("two lines pasted into line 1")
            << TextPosition{1, 0} << TextPosition{1, 0} << QStringLiteral("a\nb\n")
            << QList<int>{0, 4, 5, 6, 7, 8};
        QTest::newRow("lines 2 to 4 joined") << TextPosition{2, 1} << TextPosition{4, 0}
                                             << QString() << QList<int>{1, 0, 0, 0, 3, 4};
        QTest::newRow("last line edited") << TextPosition{6, 0} << TextPosition{6, 1}
                                          << QStringLiteral("z") << QList<int>{1, 2, 3, 4, 5, 0};
    }
    void keys_follow_edits()
    {
        QFETCH(TextPosition, start);
        QFETCH(TextPosition, end);
        QFETCH(QString, inserted);
        QFETCH(QList<int>, new_lines);
        CacheFixture f(QStringLiteral("1\n2\n3\n4\n5\n6"));
        QList<QTextLayout *> before;
        for (int line = 1; line <= 6; ++line)
            before.append(f.cache.layout({line, 0}));
        f.buffer.remove(start, end);
        f.buffer.insert(start, inserted);
        for (int old = 1; old <= 6; ++old) {
            const int line = new_lines[old - 1];
            if (line > 0)
                QCOMPARE(f.cache.layout({line, 0}), before[old - 1]);
        }
        for (int line = 1; line <= f.buffer.line_count(); ++line)
            QCOMPARE(f.cache.layout({line, 0})->text(), f.buffer.line_text(line));
    }

    // Rows run through the wrapped rows of each unit, then on to the next unit, with no
    // step before the first row or after the last.
    void walks_rows_across_units()
    {
        CacheFixture f(QStringLiteral("short\n") + QStringLiteral("word ").repeated(20) +
                           QStringLiteral("\nend"),
                       120);
        QCOMPARE(f.cache.unit_count(), 3);
        const int wrapped = f.cache.row_count(1);
        QVERIFY(wrapped > 2);
        RowRef r{0, 0};
        QVERIFY(!f.cache.previous_row(r));
        int steps = 0;
        while (f.cache.next_row(r))
            ++steps;
        QCOMPARE(steps, 1 + wrapped);
        QCOMPARE(r, (RowRef{2, 0}));
        QCOMPARE(f.cache.last_row(), r);
        QVERIFY(f.cache.previous_row(r));
        QCOMPARE(r, (RowRef{1, wrapped - 1}));
    }

    // A row longer than a chunk leaves the chunks before the one that starts it empty: they
    // show no rows, the walks pass over them, and the line shows the rows of its whole
    // layout, each once.
    void walks_pass_over_empty_chunks()
    {
        const QString line = QStringLiteral("x").repeated(5 * line_chunk_size);
        CacheFixture f(QStringLiteral("a\n") + line + QStringLiteral("\nb"), 2000);
        const std::unique_ptr<QTextLayout> whole =
            RowBreaks(f.area.font(), f.cache.text_width(), &f.area).layout_of(line);
        RowBreaks(f.area.font(), f.cache.text_width(), &f.area).wrap(*whole);
        QVERIFY(whole->lineCount() > 1);
        QVERIFY2(whole->lineAt(0).textLength() > line_chunk_size, "rows longer than a chunk");
        QCOMPARE(f.cache.row_count(1), 0);
        // The first row of the line, in the chunk that starts it.
        const RowRef first = f.cache.row_at_or_after({1, 0});
        const LayoutKey first_key = f.cache.key_of_unit(first.unit);
        QCOMPARE(first.row, 0);
        QCOMPARE(first_key.line, 2);
        QCOMPARE(f.cache.chunk_start(2, first_key.chunk), 0);
        QVERIFY(f.cache.chunk_end(2, first_key.chunk) > 0);

        RowRef r{0, 0};
        int steps = 0;
        while (f.cache.next_row(r)) {
            QVERIFY(r.row < f.cache.row_count(r.unit));
            ++steps;
        }
        QCOMPARE(steps, whole->lineCount() + 1);
        QCOMPARE(f.cache.last_row(), r);
        while (f.cache.previous_row(r))
            --steps;
        QCOMPARE(steps, 0);
        QCOMPARE(r, (RowRef{0, 0}));
    }

    // A long line is one unit per chunk; each chunk's layout holds that chunk's text only,
    // from the row that holds its nominal start.
    void long_line_is_laid_out_by_chunks()
    {
        constexpr int c = line_chunk_size;
        const QString line = QString(3 * c - c / 2, u'x');
        CacheFixture f(QStringLiteral("a\n") + line + QStringLiteral("\nb"));
        QCOMPARE(f.cache.unit_count(), 5);
        QCOMPARE(f.cache.key_of_unit(2), (LayoutKey{2, 1}));
        QCOMPARE(f.cache.unit_of({3, 0}), 4);
        const int last_start = f.cache.chunk_start(2, 2);
        QCOMPARE(f.cache.unit_layout(3)->text().size(), line.size() - last_start);
        const int row = f.cache.unit_layout(2)->lineAt(0).textLength();
        QVERIFY(last_start <= 2 * c && 2 * c < last_start + row);
        QCOMPARE(last_start % row, 0);
    }

    // Typing deep in a long line keeps the layouts of the chunks before it (the rows after
    // it may all move, depending on the font), and every chunk still shows its own part of
    // the line. (A line break makes new lines, laid out afresh.)
    void an_edit_in_a_long_line_keeps_the_other_chunks_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("least_kept");
        QTest::newRow("a letter") << QStringLiteral("x") << 28;
        QTest::newRow("a word") << QStringLiteral("new ") << 28;
        QTest::newRow("a line break") << QStringLiteral("\n") << 0;
    }

    void an_edit_in_a_long_line_keeps_the_other_chunks()
    {
        QFETCH(QString, typed);
        QFETCH(int, least_kept);
        const int chunks = 60;
        CacheFixture f(QStringLiteral("word ").repeated(chunks * line_chunk_size / 5));
        std::vector<const QTextLayout *> before;
        for (int chunk = 0; chunk < chunks; ++chunk)
            before.push_back(f.cache.layout({1, chunk}));
        f.buffer.insert({1, f.cache.chunk_start(1, 30) + 7}, typed);
        int kept = 0;
        for (int chunk = 0; chunk < f.cache.chunk_count(1); ++chunk) {
            const int start = f.cache.chunk_start(1, chunk);
            const int end = f.cache.chunk_end(1, chunk);
            const QTextLayout *layout = f.cache.layout({1, chunk});
            QCOMPARE(layout->text(),
                     display_text(QStringView(f.buffer.line_text(1)).mid(start, end - start)));
            kept += chunk < chunks && layout == before[size_t(chunk)];
        }
        QVERIFY2(kept >= least_kept, qPrintable(QString::number(kept)));
    }

    void width_change_builds_again()
    {
        CacheFixture f(QStringLiteral("one two three four five six seven eight nine ten"), 400);
        const int rows = f.cache.row_count(0);
        f.area.resize(80, 200);
        QVERIFY(f.cache.row_count(0) > rows);
    }

    // The preedit text goes into the layout its source names, and only into that one.
    void preedit_goes_where_its_source_says()
    {
        CacheFixture f(QStringLiteral("abc\ndef"));
        f.cache.set_preedit_source([](LayoutKey key) -> std::optional<LayoutCache::Preedit> {
            if (key.line != 2)
                return std::nullopt;
            return LayoutCache::Preedit{1, QStringLiteral("PRE")};
        });
        QCOMPARE(f.cache.layout({1, 0})->preeditAreaText(), QString());
        QCOMPARE(f.cache.layout({2, 0})->preeditAreaText(), QStringLiteral("PRE"));
        QCOMPARE(f.cache.preedit_key(), std::optional(LayoutKey{2, 0}));
        f.cache.drop_preedit_layout();
        QVERIFY(!f.cache.preedit_key());
    }

    // Past its limit the cache keeps only the layouts near the view's top unit.
    void trimming_keeps_what_is_near_the_view()
    {
        QStringList lines;
        for (int i = 1; i <= 1000; ++i)
            lines.append(QString::number(i));
        CacheFixture f(lines.join(u'\n'));
        QList<QTextLayout *> built;
        for (int unit = 0; unit < 1000; ++unit)
            built.append(f.cache.unit_layout(unit));
        f.cache.trim_layouts(500);
        QCOMPARE(f.cache.unit_layout(450), built[450]);
        QCOMPARE(f.cache.unit_layout(650), built[650]);
    }
};

QTEST_MAIN(LayoutCacheTest)
#include "layout_cache_test.moc"
