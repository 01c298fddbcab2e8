#include "text/buffer/line_chunks.h"
#include "text/layout/layout_cache.h"
#include "text/view/text_area.h"
#include "text_area_test_support.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTest>
#include <QTextLayout>

#include <memory>

class TextAreaLongLineTest : public QObject
{
    Q_OBJECT

private:
    // Built again by init before every test function and every data row, so one row's font, size
    // or text never carries into the next.
    std::unique_ptr<TextArea> area;

    // The row starts of the first line that the user steps through with Down and Home.
    QList<int> shown_row_starts()
    {
        area->set_cursor_position({1, 0});
        QList<int> shown;
        while (area->cursor_position().line == 1 && shown.size() < 1000) {
            press(area.get(), QKeySequence::MoveToStartOfLine);
            shown << area->buffer().utf16_index(1, area->cursor_position().column);
            press(area.get(), QKeySequence::MoveToNextLine);
        }
        return shown;
    }

    // Lays out the whole line at once as the reference for shown_row_starts. Each row is the
    // viewport's width less a side margin on each side, so the comparison expects the area to wrap
    // with this width, wrap mode and tab stop distance.
    QList<int> row_starts_of_whole(const QString &line) const
    {
        QTextLayout whole(line, area->font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        // Tab stops every eight space widths of the area's font; the data row with tabs depends on
        // this matching the area.
        option.setTabStopDistance(8 *
                                  QFontMetricsF(area->font()).horizontalAdvance(QLatin1Char(' ')));
        whole.setTextOption(option);
        whole.beginLayout();
        QList<int> starts;
        // createLine gives an invalid line once the text runs out, which ends the loop. Each row's
        // width is set before the next createLine, and that next row starts where this one ended.
        for (QTextLine row = whole.createLine(); row.isValid(); row = whole.createLine()) {
            row.setLineWidth(area->viewport()->width() - 2 * LayoutCache::side_margin);
            starts << row.textStart();
        }
        whole.endLayout();
        return starts;
    }

private Q_SLOTS:
    void init()
    {
        area = shown_text_area(QSize(500, 400));
        QVERIFY(area);
    }
    void cleanup() { area.reset(); }

    void ten_megabyte_line_opens_takes_a_keystroke_and_scrolls()
    {
        // Ten characters repeated a million times: one line of 10,000,000 columns with a space
        // every tenth character, so it wraps at words.
        const QString line = QStringLiteral("abcdefghi ").repeated(1'000'000);
        area->set_text(line);
        QScrollBar *bar = area->verticalScrollBar();
        QVERIFY2(bar->maximum() > 5000, "the line scrolls like many lines");
        // After set_text the caret stands at the end of the text.
        QCOMPARE(area->cursor_position(), (TextPosition{1, 10'000'000}));

        // The caret is on the last row, so scrolling it into view must reach the scrollbar's
        // maximum.
        area->ensure_visible(area->cursor_position());
        QCOMPARE(bar->value(), bar->maximum());
        QTest::keyClicks(area.get(), QStringLiteral("Z"));
        QCOMPARE(area->cursor_position(), (TextPosition{1, 10'000'001}));
        // The caret's rectangle must still lie inside the viewport after typing, so the end of the
        // line stays in view.
        const QRect caret = area->cursor_rect(area->cursor_position());
        QVERIFY(caret.top() >= 0 && caret.bottom() < area->viewport()->height());

        // Page Up must scroll back and move the caret to a column before the old end.
        press(area.get(), QKeySequence::MoveToPreviousPage);
        QVERIFY(bar->value() < bar->maximum());
        QVERIFY(area->cursor_position().column < 10'000'000);
        bar->setValue(bar->maximum() / 2);
        const TextPosition middle = area->position_at(QPoint(3, 3));
        QCOMPARE(middle.line, 1);
        QVERIFY(middle.column > 4'000'000 && middle.column < 6'000'000);
        area->viewport()->grab();

        QCOMPARE(area->buffer().line_count(), 1);
        QCOMPARE(area->buffer().line_text(1), line + QLatin1Char('Z'));
    }

    void caret_and_selection_work_across_chunks()
    {
        // 100,000 digits. Column 50,000 is a multiple of ten, so the 20 characters from it read
        // 0123456789 twice.
        area->set_text(QStringLiteral("0123456789").repeated(10'000));
        area->set_cursor_position({1, 50'000});
        area->ensure_visible({1, 50'000});
        const QRect at = area->cursor_rect({1, 50'000});
        QCOMPARE(area->position_at(at.center()), (TextPosition{1, 50'000}));
        // Shift+click at column 50,020 extends the selection from the caret at 50,000 and takes 20
        // characters.
        QTest::mouseClick(area->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                          area->cursor_rect({1, 50'020}).center());
        QCOMPARE(area->selected_text(), QStringLiteral("01234567890123456789"));
        // The highlight overlaps the selection and is painted, but copying still takes only the
        // selected text.
        area->add_highlight({1, 49'990}, {1, 50'010});
        area->viewport()->grab();
        press(area.get(), QKeySequence::Copy);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("01234567890123456789"));
    }

    void positions_map_back_and_forth_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("column");
        // words and solid are 10,000 columns each. astral is 12,000 columns of 'a' and U+1F600 in
        // turn, and each emoji is one column but two UTF-16 units, so columns and UTF-16 indexes
        // drift apart along the line. Every listed column lies inside all three lines.
        const QString words = QStringLiteral("word ").repeated(2000);
        const QString solid = QStringLiteral("x").repeated(10'000);
        const QString astral = QStringLiteral("a\U0001F600").repeated(6000);
        for (int column : {0, 1023, 1024, 1025, 2047, 2048, 4000, 9999}) {
            QTest::addRow("words, column %d", column) << words << column;
            QTest::addRow("no white space, column %d", column) << solid << column;
            QTest::addRow("astral characters, column %d", column) << astral << column;
        }
    }

    void positions_map_back_and_forth()
    {
        QFETCH(QString, text);
        QFETCH(int, column);
        // For each column the test scrolls it into view and checks that its caret rectangle lies
        // inside the viewport. The rectangle's centre must map back to the same position, and
        // Right must advance exactly one column.
        area->set_text(text + QStringLiteral("\nnext"));
        area->ensure_visible({1, column});
        const QRect rect = area->cursor_rect({1, column});
        QVERIFY(rect.top() >= 0 && rect.bottom() < area->viewport()->height());
        QCOMPARE(area->position_at(rect.center()), (TextPosition{1, column}));
        area->set_cursor_position({1, column});
        press(area.get(), QKeySequence::MoveToNextChar);
        QCOMPARE(area->cursor_position(), (TextPosition{1, column + 1}));
    }

    void columns_stay_right_after_edits_in_an_astral_line_data()
    {
        QTest::addColumn<int>("edit_column");
        QTest::addColumn<bool>("insert");
        // Column 0 and column 6000 are the two ends of the line; even columns hold an 'a' and odd
        // columns an emoji.
        for (int column : {0, 700, 1500, 5999, 6000}) {
            QTest::addRow("insert at %d", column) << column << true;
            QTest::addRow("delete at %d", column) << column << false;
        }
    }

    void columns_stay_right_after_edits_in_an_astral_line()
    {
        QFETCH(int, edit_column);
        QFETCH(bool, insert);
        // 6000 columns: "a" and U+1F600 in turn.
        QString model = QStringLiteral("a\U0001F600").repeated(3000);
        area->set_text(model);
        area->set_cursor_position({1, edit_column});
        if (insert) {
            // A key that types text outside the BMP, as a keyboard layout may.
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier,
                          QStringLiteral("\U00020000\U00020000x"));
            QApplication::sendEvent(area.get(), &key);
            // Column c of the model starts at UTF-16 index c / 2 * 3 + c % 2, because each pair of
            // columns is 3 units. Column 700 gives 1050, 5999 gives 8998 and 6000 gives 9000, the
            // end. The inserted text adds 3 columns and 5 units.
            model.insert(edit_column / 2 * 3 + (edit_column % 2),
                         QStringLiteral("\U00020000\U00020000x"));
        } else {
            // Backspace removes the character at column edit_column - 1; at column 0 it removes
            // nothing and the model stays as it is.
            QTest::keyClick(area.get(), Qt::Key_Backspace);
            if (edit_column > 0) {
                // For column 700 the removed character is at column 699, an emoji at index 349 * 3
                // + 1 = 1048, which is 2 units long. For column 5999 it is at column 5998, an 'a'
                // at 8997, 1 unit. So even edit columns remove 2 units and odd ones remove 1.
                const int index = (edit_column - 1) / 2 * 3 + ((edit_column - 1) % 2);
                model.remove(index, edit_column % 2 == 0 ? 2 : 1);
            }
        }
        QCOMPARE(area->buffer().line_text(1), model);
        // The edited area places every column where a fresh one with the same text does.
        TextArea fresh;
        // Same font and size, so the fresh area's rows, and so its caret positions, can match
        // those of the edited area.
        fresh.setFont(area->font());
        fresh.resize(area->size());
        fresh.set_text(model);
        fresh.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fresh));
        // Number of code points, which is also the column at the end of the line: 6003 after an
        // insert, 5999 after a delete, and 6000 after Backspace at column 0.
        const int columns = int(model.toUcs4().size());
        // The two ends and columns around the edit sites. Each must stay where it was set, have
        // the same left edge as in the fresh area, and map back from the centre of its caret
        // rectangle.
        for (int column : {0, 1, 999, 1000, 2047, 3001, 5998, columns - 1, columns}) {
            area->set_cursor_position({1, column});
            QCOMPARE(area->cursor_position(), (TextPosition{1, column}));
            area->ensure_visible({1, column});
            fresh.ensure_visible({1, column});
            QCOMPARE(area->cursor_rect({1, column}).left(), fresh.cursor_rect({1, column}).left());
            QCOMPARE(area->position_at(area->cursor_rect({1, column}).center()),
                     (TextPosition{1, column}));
        }
        // A column past the end is clamped to the end of the line.
        area->set_cursor_position({1, columns + 5});
        QCOMPARE(area->cursor_position(), (TextPosition{1, columns}));
        area->set_cursor_position({1, 3001});
        press(area.get(), QKeySequence::SelectNextChar);
        // The code point at column 3001, one whole character whether it is 'a', an emoji or an
        // inserted one. Shift+Right must select it alone.
        const char32_t expected = char32_t(model.toUcs4()[3001]);
        QCOMPARE(area->selected_text(), QString::fromUcs4(&expected, 1));
    }

    // The rows the user steps through with Down and Home start where one layout of the
    // whole line, at the area's font and width, starts them: chunking never shows, also
    // where a row holds more than a chunk (a small font in a wide window).
    void long_lines_wrap_as_if_laid_out_whole_data()
    {
        // A typed_at of -1 means the row only compares the wrapping of the text as set. Otherwise
        // typed is typed at that column and the rows are compared again. wide switches to a small
        // font in a wider window.
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("typed_at");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("wide");
        const QString words = QStringLiteral("word ").repeated(1000);
        QTest::newRow("1,500 characters of words")
            << QStringLiteral("word ").repeated(300) << -1 << QString() << false;
        QTest::newRow("Chinese without spaces")
            << QStringLiteral("我们的编辑器").repeated(500) << -1 << QString() << false;
        QTest::newRow("no break anywhere")
            << QStringLiteral("x").repeated(5000) << -1 << QString() << false;
        QTest::newRow("tabs, Chinese and emoji")
            << QStringLiteral("a\tb 中文 \U0001F600 ").repeated(600) << -1 << QString() << false;
        // Typing moves the rows after it: those laid out before must not stay.
        QTest::newRow("words, typed into the third chunk")
            << words << 2500 << QStringLiteral("xyzzy ") << false;
        QTest::newRow("words, typed just before a chunk's start")
            << words << 1020 << QStringLiteral("abc") << false;
        QTest::newRow("no break anywhere, typed into the first chunk")
            << QStringLiteral("x").repeated(5000) << 10 << QStringLiteral("yy") << false;
        QTest::newRow("660 characters of short words, wide")
            << QStringLiteral("ab cde fg hijk ").repeated(44) << -1 << QString() << true;
        QTest::newRow("words, wide, typed into the third chunk")
            << words << 2500 << QStringLiteral("xyzzy ") << true;
        QTest::newRow("words, wide, a space typed at a row's end")
            << words << 1495 << QStringLiteral(" ") << true;
        QTest::newRow("no break anywhere, wide, typed into the first chunk")
            << QStringLiteral("x").repeated(5000) << 10 << QStringLiteral("yy") << true;
    }

    void long_lines_wrap_as_if_laid_out_whole()
    {
        QFETCH(QString, line);
        QFETCH(int, typed_at);
        QFETCH(QString, typed);
        QFETCH(bool, wide);
        if (wide) {
            // Font size 8 in the first window's width: rows of about 150 characters.
            area->setFont(QFont(area->font().family(), 8));
            area->resize(1000, 400);
        }
        area->set_text(line + QStringLiteral("\nnext"));
        const QList<int> whole = row_starts_of_whole(line);
        // The first row must be longer than line_chunk_size, so that the wide rows really test
        // rows that span chunks.
        if (wide)
            QVERIFY2(whole.size() > 1 && whole[1] > line_chunk_size, "rows longer than a chunk");
        QCOMPARE(shown_row_starts(), whole);
        if (typed_at < 0)
            return;
        // The caret is scrolled into view before typing. The reference is then recomputed from the
        // edited text, so rows laid out before the edit and not redone would show as a mismatch.
        area->set_cursor_position({1, typed_at});
        area->ensure_visible({1, typed_at});
        QTest::keyClicks(area.get(), typed);
        QCOMPARE(shown_row_starts(), row_starts_of_whole(area->buffer().line_text(1)));
    }

    // Where rows are longer than a chunk, the chunks before the one that starts a row are
    // empty: at every value of the scrollbar the view still starts at a row of the line, in
    // order, and draws.
    void scrollbar_passes_over_empty_chunks()
    {
        area->setFont(QFont(area->font().family(), 8));
        area->resize(1000, 400);
        // 6,000 characters; the check below makes sure the rows are longer than a chunk.
        const QString line = QStringLiteral("ab cde fg hijk ").repeated(400);
        area->set_text(line + QStringLiteral("\nnext"));
        const QList<int> rows = row_starts_of_whole(line);
        QVERIFY(rows.size() > 1 && rows[1] > line_chunk_size);
        QScrollBar *bar = area->verticalScrollBar();
        int previous = -1;
        // Every scrollbar value in turn. The row at the top-left must be a row start of the whole
        // layout and never earlier than at the previous value; grab paints each place.
        for (int value = 0; value < bar->maximum(); ++value) {
            bar->setValue(value);
            const TextPosition top = area->position_at(QPoint(3, 3));
            QCOMPARE(top.line, 1);
            QVERIFY2(rows.contains(top.column), qPrintable(QString::number(value)));
            QVERIFY(top.column >= previous);
            previous = top.column;
            area->viewport()->grab();
        }
        // Scrolling must have reached a row past the first, which starts at column 0.
        QVERIFY(previous > 0);
    }

    void down_steps_through_every_row_of_a_long_line()
    {
        // 2000 five-character words: 10,000 columns, then a second line.
        area->set_text(QStringLiteral("word ").repeated(2000) + QStringLiteral("\nlast"));
        area->set_cursor_position({1, 0});
        int rows = 0;
        TextPosition previous = area->cursor_position();
        while (area->cursor_position().line == 1 && rows < 1000) {
            press(area.get(), QKeySequence::MoveToNextLine);
            QVERIFY(previous < area->cursor_position());
            previous = area->cursor_position();
            ++rows;
        }
        QCOMPARE(area->cursor_position().line, 2);
        // 10,000 characters in rows of well under 100 characters.
        QVERIFY(rows > 100);
    }
};

QTEST_MAIN(TextAreaLongLineTest)
#include "text_area_long_line_test.moc"
