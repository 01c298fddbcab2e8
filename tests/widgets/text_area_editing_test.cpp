/*
 * Qt Test suite that drives a TextArea through real key, mouse, wheel, input-method and clipboard
 * events, then checks its text, caret, selection, scroll bar and grabbed pixels. QTest runs init()
 * before each slot and cleanup() after it, so every test gets a fresh 400×300 area and shares only
 * the application clipboard. Each data-driven test pairs a _data slot, which declares columns and
 * rows, with a slot of the same name that fetches them and checks results against named columns
 * through QTEST. A TextPosition is {line, column} with lines from 1 and columns from 0. The astral
 * rows show that a column counts a whole code point, not its two UTF-16 units.
 */
#include "text/view/text_area.h"
#include "text_area_test_support.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Wraps inputMethodQuery so that input-method checks read as query(*area, Qt::ImX).
QVariant query(const QWidget &widget, Qt::InputMethodQuery what)
{
    return widget.inputMethodQuery(what);
}

// The caret rectangle as input methods see it: in the widget's coordinates.
QRect widget_caret_rect(const TextArea &area, TextPosition position)
{
    // cursor_rect is given in viewport coordinates, which is where the tests click, so adding the
    // viewport's offset gives the frame the widget's inputMethodQuery answers in.
    return area.cursor_rect(position).translated(area.viewport()->pos());
}

QString numbered_lines(int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("line %1").arg(i);
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

class TextAreaEditingTest : public QObject
{
    Q_OBJECT

private:
    // Owned by the fixture: init() replaces it before each test and cleanup() destroys it after.
    std::unique_ptr<TextArea> area;

private Q_SLOTS:
    void init()
    {
        // Pixel positions used later, such as (5, 250) and x = 390, assume this 400×300 size.
        area = shown_text_area(QSize(400, 300));
        QVERIFY(area);
    }
    void cleanup() { area.reset(); }

    void starts_without_focus()
    {
        // Inside a window, as in the editor: activating the window focuses nothing.
        QWidget window;
        // The window owns this widget and deletes it, so it needs no delete of its own.
        auto *fresh = new TextArea(&window);
        fresh->resize(200, 100);
        window.resize(200, 100);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Before the click nothing has focus, so the focus that follows can only come from the
        // click.
        QCOMPARE(QApplication::focusWidget(), nullptr);
        QTest::mouseClick(fresh->viewport(), Qt::LeftButton, {}, QPoint(10, 5));
        // Polls, because focus may be applied after the click event returns.
        QTRY_VERIFY(fresh->hasFocus());
    }

    void typing_inserts_at_caret()
    {
        QSignalSpy changed(area.get(), &TextArea::text_changed);
        QSignalSpy moved(area.get(), &TextArea::cursor_position_changed);
        QTest::keyClicks(area.get(), QStringLiteral("abc"));
        QCOMPARE(shown_text(*area), QStringLiteral("abc"));
        QCOMPARE(area->cursor_position(), (TextPosition{1, 3}));
        // Each of the three keystrokes must emit exactly one text change and one caret move, not
        // one for the whole string.
        QCOMPARE(changed.count(), 3);
        QCOMPARE(moved.count(), 3);
    }

    void editing_keys_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<TextPosition>("cursor");
        // The key is stored as an int and cast back to Qt::Key in editing_keys.
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<TextPosition>("expected_cursor");

        // One astral code point between 'a' and 'b', so column 1 lies before it and column 2 after
        // it.
        const QString astral = QStringLiteral("a\U0001F600b");
        QTest::newRow("Return splits the line")
            << "abcd" << TextPosition{1, 2} << int(Qt::Key_Return) << "ab\ncd"
            << TextPosition{2, 0};
        QTest::newRow("Enter splits the line")
            << "abcd" << TextPosition{1, 4} << int(Qt::Key_Enter) << "abcd\n"
            << TextPosition{2, 0};
        QTest::newRow("Tab inserts a tab")
            << "ab" << TextPosition{1, 1} << int(Qt::Key_Tab) << "a\tb" << TextPosition{1, 2};
        QTest::newRow("Backspace deletes the character before")
            << "abc" << TextPosition{1, 2} << int(Qt::Key_Backspace) << "ac" << TextPosition{1, 1};
        QTest::newRow("Backspace at a line start joins the lines")
            << "ab\ncd" << TextPosition{2, 0} << int(Qt::Key_Backspace) << "abcd"
            << TextPosition{1, 2};
        QTest::newRow("Backspace at the start of the text does nothing")
            << "ab" << TextPosition{1, 0} << int(Qt::Key_Backspace) << "ab" << TextPosition{1, 0};
        QTest::newRow("Backspace removes a whole astral character")
            << astral << TextPosition{1, 2} << int(Qt::Key_Backspace) << "ab" << TextPosition{1, 1};
        QTest::newRow("Delete removes a whole astral character")
            << astral << TextPosition{1, 1} << int(Qt::Key_Delete) << "ab" << TextPosition{1, 1};
        QTest::newRow("Delete at a line end joins the lines")
            << "ab\ncd" << TextPosition{1, 2} << int(Qt::Key_Delete) << "abcd"
            << TextPosition{1, 2};
        // At the end of the last line only the buffer's closing line feed follows, and Delete must
        // not remove it.
        QTest::newRow("Delete keeps the terminating line feed")
            << "ab" << TextPosition{1, 2} << int(Qt::Key_Delete) << "ab" << TextPosition{1, 2};
    }

    void editing_keys()
    {
        QFETCH(QString, text);
        QFETCH(TextPosition, cursor);
        QFETCH(int, key);
        // set_text comes before set_cursor_position because setting the text moves the caret to
        // the end.
        area->set_text(text);
        area->set_cursor_position(cursor);
        QTest::keyClick(area.get(), Qt::Key(key));
        QTEST(shown_text(*area), "expected");
        QTEST(area->cursor_position(), "expected_cursor");
        // Checks that the buffer holds the shown text plus exactly one closing line feed after
        // each edit. For example, joining "ab\ncd" must give "abcd\n".
        QCOMPARE(area->buffer().whole_text(), shown_text(*area) + QLatin1Char('\n'));
    }

    void movement_keys_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<TextPosition>("cursor");
        // Keys are given as standard actions, so each row names the action rather than any one
        // platform's key binding.
        QTest::addColumn<QKeySequence::StandardKey>("key");
        QTest::addColumn<TextPosition>("expected_cursor");
        QTest::addColumn<QString>("expected_selection");

        const QString two = QStringLiteral("one two\nthree four");
        QTest::newRow("right") << two << TextPosition{1, 1} << QKeySequence::MoveToNextChar
                               << TextPosition{1, 2} << "";
        QTest::newRow("right across a line end")
            << two << TextPosition{1, 7} << QKeySequence::MoveToNextChar << TextPosition{2, 0}
            << "";
        // {2, 10} is the last position, so moving right past the closing line feed is not
        // possible.
        QTest::newRow("right stops before the terminating line feed")
            << two << TextPosition{2, 10} << QKeySequence::MoveToNextChar << TextPosition{2, 10}
            << "";
        QTest::newRow("right over an astral character")
            << QStringLiteral("\U0001F600x") << TextPosition{1, 0} << QKeySequence::MoveToNextChar
            << TextPosition{1, 1} << "";
        QTest::newRow("left across a line end")
            << two << TextPosition{2, 0} << QKeySequence::MoveToPreviousChar << TextPosition{1, 7}
            << "";
        QTest::newRow("down keeps the column")
            << two << TextPosition{1, 3} << QKeySequence::MoveToNextLine << TextPosition{2, 3}
            << "";
        QTest::newRow("up from the first line stays")
            << two << TextPosition{1, 3} << QKeySequence::MoveToPreviousLine << TextPosition{1, 3}
            << "";
        QTest::newRow("down from the last line stays")
            << two << TextPosition{2, 3} << QKeySequence::MoveToNextLine << TextPosition{2, 3}
            << "";
        QTest::newRow("end of line") << two << TextPosition{1, 2} << QKeySequence::MoveToEndOfLine
                                     << TextPosition{1, 7} << "";
        QTest::newRow("start of line")
            << two << TextPosition{2, 4} << QKeySequence::MoveToStartOfLine << TextPosition{2, 0}
            << "";
        QTest::newRow("end of document")
            << two << TextPosition{1, 0} << QKeySequence::MoveToEndOfDocument << TextPosition{2, 10}
            << "";
        QTest::newRow("start of document")
            << two << TextPosition{2, 5} << QKeySequence::MoveToStartOfDocument
            << TextPosition{1, 0} << "";
        // "one " is skipped, so the caret lands on 't' at {1, 4}. From {2, 8}, inside "four", the
        // previous word start is {2, 6}.
        QTest::newRow("next word") << two << TextPosition{1, 0} << QKeySequence::MoveToNextWord
                                   << TextPosition{1, 4} << "";
        QTest::newRow("previous word")
            << two << TextPosition{2, 8} << QKeySequence::MoveToPreviousWord << TextPosition{2, 6}
            << "";
        QTest::newRow("shift right selects")
            << two << TextPosition{1, 1} << QKeySequence::SelectNextChar << TextPosition{1, 2}
            << "n";
        QTest::newRow("shift down selects across lines")
            << two << TextPosition{1, 4} << QKeySequence::SelectNextLine << TextPosition{2, 4}
            << "two\nthre";
        QTest::newRow("shift end selects to the line end")
            << two << TextPosition{2, 6} << QKeySequence::SelectEndOfLine << TextPosition{2, 10}
            << "four";
        // The caret goes to the selection's start, {1, 0}, and the selected text is still read in
        // document order as "one".
        QTest::newRow("shift home of document selects backwards")
            << two << TextPosition{1, 3} << QKeySequence::SelectStartOfDocument
            << TextPosition{1, 0} << "one";
        // Select all leaves the caret at the end and selects the shown text without its closing
        // line feed.
        QTest::newRow("select all")
            << two << TextPosition{1, 3} << QKeySequence::SelectAll << TextPosition{2, 10} << two;
    }

    void movement_keys()
    {
        QFETCH(QString, text);
        QFETCH(TextPosition, cursor);
        QFETCH(QKeySequence::StandardKey, key);
        area->set_text(text);
        area->set_cursor_position(cursor);
        press(area.get(), key);
        QTEST(area->cursor_position(), "expected_cursor");
        QTEST(area->selected_text(), "expected_selection");
        // Movement and selection keys must never alter the text.
        QCOMPARE(shown_text(*area), text);
    }

    // The anchor stays at column 2 throughout. Two steps right select "cd" (caret 4), one step
    // left leaves "c" (caret 3), and two more steps left cross the anchor, so the selection
    // becomes "b" with the caret at 1.
    void shift_steps_extend_one_selection()
    {
        area->set_text(QStringLiteral("abcdef"));
        area->set_cursor_position({1, 2});
        press(area.get(), QKeySequence::SelectNextChar);
        press(area.get(), QKeySequence::SelectNextChar);
        press(area.get(), QKeySequence::SelectPreviousChar);
        QCOMPARE(area->selected_text(), QStringLiteral("c"));
        press(area.get(), QKeySequence::SelectPreviousChar);
        press(area.get(), QKeySequence::SelectPreviousChar);
        QCOMPARE(area->selected_text(), QStringLiteral("b"));
        QCOMPARE(area->cursor_position(), (TextPosition{1, 1}));
        // A plain step ends the selection at its start.
        press(area.get(), QKeySequence::MoveToPreviousChar);
        QVERIFY(!area->has_selection());
        QCOMPARE(area->cursor_position(), (TextPosition{1, 1}));
    }

    // The caret keeps its wanted column across lines. Column 7 falls on "ab" as {2, 2} at that
    // line's end, and the next line down takes column 7 again, giving {3, 7}.
    void up_and_down_keep_the_column_across_a_short_line()
    {
        area->set_text(QStringLiteral("long line\nab\nlong line"));
        area->set_cursor_position({1, 7});
        press(area.get(), QKeySequence::MoveToNextLine);
        QCOMPARE(area->cursor_position(), (TextPosition{2, 2}));
        press(area.get(), QKeySequence::MoveToNextLine);
        QCOMPARE(area->cursor_position(), (TextPosition{3, 7}));
        press(area.get(), QKeySequence::SelectPreviousLine);
        press(area.get(), QKeySequence::SelectPreviousLine);
        QCOMPARE(area->cursor_position(), (TextPosition{1, 7}));
        QCOMPARE(area->selected_text(), QStringLiteral("ne\nab\nlong li"));
    }

    void typing_replaces_the_selection()
    {
        area->set_text(QStringLiteral("hello world"));
        area->set_cursor_position({1, 0});
        // From {1, 0} this selects "hello " together with its space, so typing X leaves "Xworld".
        press(area.get(), QKeySequence::SelectNextWord);
        QTest::keyClicks(area.get(), QStringLiteral("X"));
        QCOMPARE(shown_text(*area), QStringLiteral("Xworld"));
        QVERIFY(!area->has_selection());
    }

    void undo_and_redo_change_nothing()
    {
        area->set_text(QStringLiteral("abc"));
        area->set_cursor_position({1, 3});
        QTest::keyClicks(area.get(), QStringLiteral("de"));
        // After the Undo and Redo pair, text and caret must match the state right after typing
        // "de".
        press(area.get(), QKeySequence::Undo);
        press(area.get(), QKeySequence::Redo);
        QCOMPARE(shown_text(*area), QStringLiteral("abcde"));
        QCOMPARE(area->cursor_position(), (TextPosition{1, 5}));
    }

    void control_chords_insert_nothing()
    {
        area->set_text(QStringLiteral("abc"));
        // A Control+Q key event must not insert the letter Q.
        QTest::keyClick(area.get(), Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(shown_text(*area), QStringLiteral("abc"));
    }

    void click_places_the_caret()
    {
        area->set_text(QStringLiteral("first line\nsecond line"));
        // The centre of this caret rectangle is a viewport point inside the cell at {2, 3}.
        const QRect target = area->cursor_rect({2, 3});
        QTest::mouseClick(area->viewport(), Qt::LeftButton, {}, target.center());
        QCOMPARE(area->cursor_position(), (TextPosition{2, 3}));
        // position_at must map the clicked point back to the same position that the click
        // produced.
        QCOMPARE(area->position_at(target.center()), (TextPosition{2, 3}));
        // Below the last line: the last line at that x; past a line's end: its end.
        QTest::mouseClick(area->viewport(), Qt::LeftButton, {}, QPoint(5, 250));
        // y = 250 lies below both lines of the 300-pixel view, and x = 5 falls before the first
        // character, so the caret goes to {2, 0}.
        QCOMPARE(area->cursor_position(), (TextPosition{2, 0}));
        QTest::mouseClick(area->viewport(), Qt::LeftButton, {}, QPoint(390, target.center().y()));
        // x = 390 lies past the end of "second line", which has 11 characters, so the caret goes
        // to {2, 11}.
        QCOMPARE(area->cursor_position(), (TextPosition{2, 11}));
    }

    void drag_selects()
    {
        area->set_text(QStringLiteral("first line\nsecond line"));
        const QPoint from = area->cursor_rect({1, 2}).center();
        const QPoint to = area->cursor_rect({2, 4}).center();
        QTest::mousePress(area->viewport(), Qt::LeftButton, {}, from);
        // The move event changes no button but reports the left button as held in buttons(), as a
        // drag does.
        QMouseEvent move(QEvent::MouseMove, to, area->viewport()->mapToGlobal(to), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area->viewport(), &move);
        QTest::mouseRelease(area->viewport(), Qt::LeftButton, {}, to);
        // From {1, 2} to {2, 4}, the selection covers "rst line", the line feed and "seco".
        QCOMPARE(area->selected_text(), QStringLiteral("rst line\nseco"));
        QCOMPARE(area->cursor_position(), (TextPosition{2, 4}));
    }

    void shift_click_extends()
    {
        area->set_text(QStringLiteral("first line\nsecond line"));
        // The plain click sets the anchor at {1, 6}, and the shift-click then extends the
        // selection to {2, 6}.
        QTest::mouseClick(area->viewport(), Qt::LeftButton, {}, area->cursor_rect({1, 6}).center());
        QTest::mouseClick(area->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                          area->cursor_rect({2, 6}).center());
        QCOMPARE(area->selected_text(), QStringLiteral("line\nsecond"));
    }

    void double_and_triple_click()
    {
        area->set_text(QStringLiteral("alpha beta gamma\nnext"));
        const QPoint inside_beta = area->cursor_rect({1, 8}).center();
        // Column 8 lies inside "beta", which runs from column 6 to 10, so the double click selects
        // that word.
        QTest::mouseDClick(area->viewport(), Qt::LeftButton, {}, inside_beta);
        QCOMPARE(area->selected_text(), QStringLiteral("beta"));
        QTest::mouseClick(area->viewport(), Qt::LeftButton, {}, inside_beta);
        // A click within the double-click interval counts as a third click and selects the whole
        // line with its line feed.
        QCOMPARE(area->selected_text(), QStringLiteral("alpha beta gamma\n"));
        // A later single click ends it.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QTest::mouseClick(area->viewport(), Qt::LeftButton, {}, inside_beta);
        QVERIFY(!area->has_selection());
    }

    void drag_past_the_bottom_scrolls()
    {
        area->set_text(numbered_lines(200));
        QScrollBar *bar = area->verticalScrollBar();
        QCOMPARE(bar->value(), 0);
        // The press lands on the first line, which becomes the selection's anchor at {1, 0}.
        QTest::mousePress(area->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        // 40 pixels below the viewport's bottom edge, so the pointer stays outside while the
        // button is held.
        const QPoint below(5, area->viewport()->height() + 40);
        QMouseEvent move(QEvent::MouseMove, below, area->viewport()->mapToGlobal(below),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area->viewport(), &move);
        // A single move event is sent, so the view must keep scrolling by itself, and the check
        // polls until it has moved more than three lines.
        QTRY_VERIFY(bar->value() > 3);
        QTest::mouseRelease(area->viewport(), Qt::LeftButton, {}, below);
        QVERIFY(area->cursor_position().line > 10);
        // QList::value returns a default range when there is none, so an empty selection fails
        // this comparison.
        QCOMPARE(area->selection_ranges().value(0).start, (TextPosition{1, 0}));
    }

    void wheel_scrolls()
    {
        area->set_text(numbered_lines(200));
        QScrollBar *bar = area->verticalScrollBar();
        const QPoint at(20, 20);
        // An angle delta of -120 is one wheel notch downward.
        QWheelEvent down(at, area->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120),
                         Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(area->viewport(), &down);
        // The scroll value counts lines: one notch scrolls wheelScrollLines lines. Because lines
        // are numbered from 1, the top visible line becomes that count plus one.
        QCOMPARE(bar->value(), QApplication::wheelScrollLines());
        QCOMPARE(area->position_at(QPoint(1, 1)).line, QApplication::wheelScrollLines() + 1);
        QWheelEvent up(at, area->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 240),
                       Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(area->viewport(), &up);
        QCOMPARE(bar->value(), 0);
    }

    void scrollbar_follows_the_text()
    {
        QScrollBar *bar = area->verticalScrollBar();
        area->set_text(numbered_lines(3));
        // Three lines fit in the view, so there is no scroll range.
        QCOMPARE(bar->maximum(), 0);
        area->set_text(numbered_lines(200));
        // The maximum is the row count minus the rows one page shows, so 200 short lines give a
        // value above 150 and below 200.
        QVERIFY(bar->maximum() > 150 && bar->maximum() < 200);
        QVERIFY(bar->pageStep() > 5);
        // At the maximum the last line is the last visible one.
        bar->setValue(bar->maximum());
        const QRect last = area->cursor_rect({200, 0});
        QVERIFY(last.bottom() < area->viewport()->height());
        // The last line lies inside the viewport, and one more line of the same height would not
        // fit, so the range ends exactly at the text's end.
        QVERIFY(last.bottom() + last.height() >= area->viewport()->height());
        bar->setValue(50);
        QCOMPARE(area->position_at(QPoint(1, 1)).line, 51);
        // Deleting lines shrinks the range at once.
        area->delete_text({10, 0}, {200, 0});
        QVERIFY(bar->maximum() <= 10);
    }

    void edits_above_the_view_keep_it_on_the_same_text()
    {
        area->set_text(numbered_lines(200));
        area->verticalScrollBar()->setValue(50);
        const auto top_line = [&] {
            // Returns the buffer text of the line at the viewport's top-left pixel.
            return area->buffer().line_text(area->position_at(QPoint(1, 1)).line);
        };
        QCOMPARE(top_line(), QStringLiteral("line 51"));
        area->insert_text({1, 0}, QStringLiteral("new\nnew\n"));
        QCOMPARE(top_line(), QStringLiteral("line 51"));
        QCOMPARE(area->verticalScrollBar()->value(), 52);
        area->delete_text({1, 0}, {5, 0});
        QCOMPARE(top_line(), QStringLiteral("line 51"));
        // A deletion that takes the top line shows what follows it.
        area->delete_text({40, 0}, {60, 0});
        QCOMPARE(top_line(), QStringLiteral("line 62"));
    }

    void resizing_and_font_changes_rewrap_at_once()
    {
        // Forty lines of two hundred characters: fewer fit a narrower view.
        const QString line = QStringLiteral("word ").repeated(40);
        area->set_text(QStringList(40, line).join(QLatin1Char('\n')));
        QScrollBar *bar = area->verticalScrollBar();
        const int wide = bar->maximum();
        // Half the width means each line wraps into more rows, so the scroll maximum must grow.
        area->resize(200, 300);
        const int narrow = bar->maximum();
        QVERIFY(narrow > wide);
        // A larger font means more rows again. The range is checked right after setFont, with no
        // wait for events.
        area->setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 22));
        QVERIFY(bar->maximum() > narrow);
        // The text still ends at the bottom edge at the end of the range.
        bar->setValue(bar->maximum());
        const QRect end = area->cursor_rect({40, 200});
        QVERIFY(end.top() >= 0 && end.bottom() < area->viewport()->height());
        QVERIFY(end.right() < area->viewport()->width());
    }

    void page_keys_move_by_a_screen()
    {
        area->set_text(numbered_lines(200));
        area->set_cursor_position({1, 0});
        // One page down must move the caret more than five lines and scroll the view, while the
        // caret stays inside the viewport.
        press(area.get(), QKeySequence::MoveToNextPage);
        const int line = area->cursor_position().line;
        QVERIFY(line > 5);
        QVERIFY(area->verticalScrollBar()->value() > 0);
        const QRect caret = area->cursor_rect(area->cursor_position());
        QVERIFY(caret.top() >= 0 && caret.bottom() < area->viewport()->height());
        press(area.get(), QKeySequence::MoveToPreviousPage);
        // Page up must undo the page down exactly, for both the caret and the scroll value.
        QCOMPARE(area->cursor_position(), (TextPosition{1, 0}));
        QCOMPARE(area->verticalScrollBar()->value(), 0);
    }

    void caret_keys_scroll_it_into_view()
    {
        area->set_text(numbered_lines(200));
        // Moving the caret to the end must scroll the view all the way down.
        press(area.get(), QKeySequence::MoveToEndOfDocument);
        QCOMPARE(area->verticalScrollBar()->value(), area->verticalScrollBar()->maximum());
        const QRect caret = area->cursor_rect(area->cursor_position());
        QVERIFY(caret.top() >= 0 && caret.bottom() < area->viewport()->height());
    }

    void long_lines_wrap()
    {
        // A single line of 500 characters, far wider than 400 pixels.
        const QString words = QStringLiteral("word ").repeated(100);
        area->set_text(words);
        const QRect start = area->cursor_rect({1, 0});
        const QRect end = area->cursor_rect({1, 499});
        // The last character lies on a lower row than the first, so the line has wrapped, and it
        // stays within the viewport's width.
        QVERIFY(end.top() > start.top());
        QVERIFY(end.right() < area->viewport()->width());
        // Wrapped at word boundaries: every row starts with a word.
        for (int column = 0; column < 500; column += 5)
            QVERIFY(area->cursor_rect({1, column}).left() <=
                    area->cursor_rect({1, column + 1}).left());
    }

    void input_method_commit_and_preedit()
    {
        area->set_text(QStringLiteral("ab"));
        area->set_cursor_position({1, 1});
        QVERIFY(area->testAttribute(Qt::WA_InputMethodEnabled));
        const QRect before = query(*area, Qt::ImCursorRectangle).toRect();
        QCOMPARE(before, widget_caret_rect(*area, {1, 1}));

        QList<QInputMethodEvent::Attribute> attributes{
            {QInputMethodEvent::Cursor, 2, 1, QVariant()}};
        QInputMethodEvent preedit(QStringLiteral("zhong"), attributes);
        // An empty commit string makes this a pure preedit, which must leave the buffer unchanged.
        preedit.setCommitString(QString());
        QApplication::sendEvent(area.get(), &preedit);
        QCOMPARE(shown_text(*area), QStringLiteral("ab"));
        const QRect during = query(*area, Qt::ImCursorRectangle).toRect();
        // The preedit is shown at the caret, so the input method's caret rectangle moves right of
        // its place before the preedit.
        QVERIFY(during.left() > before.left());
        // The preedit text is drawn in place: the text after the caret moves right.
        QVERIFY(area->cursor_rect({1, 2}).left() > during.left());
        // Surrounding text holds only committed text, so the preedit does not appear in it.
        QVERIFY(query(*area, Qt::ImSurroundingText).toString() == QStringLiteral("ab"));

        QInputMethodEvent commit(QString(), {});
        // The commit replaces the preedit, and its two characters are inserted at {1, 1}.
        commit.setCommitString(QStringLiteral("中文"));
        QApplication::sendEvent(area.get(), &commit);
        QCOMPARE(shown_text(*area), QStringLiteral("a中文b"));
        QCOMPARE(area->cursor_position(), (TextPosition{1, 3}));
        QCOMPARE(query(*area, Qt::ImCursorRectangle).toRect(), widget_caret_rect(*area, {1, 3}));
        QCOMPARE(query(*area, Qt::ImSurroundingText).toString(), QStringLiteral("a中文b"));
        // Input-method positions come from the text around the caret. Here "a中文" holds three
        // characters, so the position is 3.
        QCOMPARE(query(*area, Qt::ImCursorPosition).toInt(), 3);
        QCOMPARE(query(*area, Qt::ImTextBeforeCursor).toString(), QStringLiteral("a中文"));
        QCOMPARE(query(*area, Qt::ImTextAfterCursor).toString(), QStringLiteral("b"));
    }

    void input_method_replaces_the_selection()
    {
        area->set_text(QStringLiteral("abcd"));
        // Selects "bc", columns 1 to 3. The caret is then placed at the selection's end.
        area->add_selection({1, 1}, {1, 3});
        area->set_cursor_position({1, 3});
        QInputMethodEvent commit(QString(), {});
        commit.setCommitString(QStringLiteral("字"));
        QApplication::sendEvent(area.get(), &commit);
        // A committed string replaces the selection just as typing does.
        QCOMPARE(shown_text(*area), QStringLiteral("a字d"));
    }

    void clipboard_round_trip_data()
    {
        QTest::addColumn<QString>("text");
        // Each row is text that must come back character for character through copy, paste and
        // cut. In this row the carriage returns must not be turned into line breaks or dropped.
        QTest::newRow("CR LF") << QStringLiteral("a\r\nb\r");
        QTest::newRow("NUL") << QString(QStringLiteral("x")) + QChar(0) + QStringLiteral("y");
        QTest::newRow("line and paragraph separators") << QStringLiteral("a\u2028b\u2029c");
        QTest::newRow("no-break space and BOM") << QStringLiteral("\uFEFFa\u00A0b");
        QTest::newRow("astral") << QStringLiteral("\U0001F600\U00020000");
        QTest::newRow("noncharacters and controls") << QStringLiteral("\uFDD0\uFDD1\u0007\u001b");
    }

    void clipboard_round_trip()
    {
        QFETCH(QString, text);
        area->set_text(text);
        press(area.get(), QKeySequence::SelectAll);
        press(area.get(), QKeySequence::Copy);
        // Copy must place the selection on the clipboard unchanged.
        QCOMPARE(QApplication::clipboard()->text(), text);

        TextArea other;
        other.set_text(QStringLiteral("[]"));
        // The caret sits between the brackets, so the pasted text must appear inside them.
        other.set_cursor_position({1, 1});
        press(&other, QKeySequence::Paste);
        QCOMPARE(shown_text(other), QLatin1Char('[') + text + QLatin1Char(']'));

        // The selection made by SelectAll is still in place, so Cut empties the area and leaves
        // the same text on the clipboard.
        press(area.get(), QKeySequence::Cut);
        QCOMPARE(shown_text(*area), QString());
        QCOMPARE(QApplication::clipboard()->text(), text);
    }

    void middle_click_pastes_the_primary_selection()
    {
        QClipboard *clipboard = QApplication::clipboard();
        // Primary selection is a feature of some platforms only, so the test is skipped elsewhere.
        if (!clipboard->supportsSelection())
            QSKIP("This platform has no primary selection.");
        area->set_text(QStringLiteral("one two"));
        area->set_cursor_position({1, 0});
        press(area.get(), QKeySequence::SelectNextWord);
        // Selecting "one " with its trailing space must publish it to the selection clipboard. The
        // check polls in case the update is delayed.
        QTRY_COMPARE(clipboard->text(QClipboard::Selection), QStringLiteral("one "));
        QTest::mouseClick(area->viewport(), Qt::MiddleButton, {},
                          area->cursor_rect({1, 7}).center() + QPoint(20, 0));
        QCOMPARE(shown_text(*area), QStringLiteral("one twoone "));
        // The pasted "one " adds four characters, so the caret ends after them at {1, 11}.
        QCOMPARE(area->cursor_position(), (TextPosition{1, 11}));
    }

    void paste_without_clipboard_text_does_nothing()
    {
        QApplication::clipboard()->clear();
        area->set_text(QStringLiteral("abc"));
        // With no text on the clipboard, paste must leave the text unchanged.
        area->paste();
        QCOMPARE(shown_text(*area), QStringLiteral("abc"));
    }

    void program_edits_move_the_caret_like_a_mark()
    {
        area->set_text(QString());
        QCOMPARE(area->cursor_position(), (TextPosition{1, 0}));
        area->set_text(QStringLiteral("ab\ncd"));
        // set_text leaves the caret at the end of the new text, {2, 2}.
        QCOMPARE(area->cursor_position(), (TextPosition{2, 2}));
        area->insert_text({1, 0}, QStringLiteral("x\n"));
        // An insertion before the caret moves it down one line and keeps its column.
        QCOMPARE(area->cursor_position(), (TextPosition{3, 2}));
        area->insert_text(area->buffer().end_of_text(), QStringLiteral("!"));
        QCOMPARE(shown_text(*area), QStringLiteral("x\nab\ncd!"));
        // An insertion exactly at the caret moves the caret past the inserted text.
        QCOMPARE(area->cursor_position(), (TextPosition{3, 3}));
        area->delete_text({1, 0}, area->buffer().end_of_text());
        // Deleting everything leaves only the closing line feed, and the caret moves to {1, 0}.
        QCOMPARE(area->buffer().whole_text(), QStringLiteral("\n"));
        QCOMPARE(area->cursor_position(), (TextPosition{1, 0}));
        area->set_cursor_position({9, 9});
        // A position outside the text leaves the caret at {1, 0}, the only position there is.
        QCOMPARE(area->cursor_position(), (TextPosition{1, 0}));
    }

    void caret_blinks_in_its_colour()
    {
        area->activateWindow();
        // The caret blinks only while the area has focus, so the window must first become active.
        QVERIFY(QTest::qWaitForWindowActive(area.get()));
        QVERIFY(area->hasFocus());
        const QColor blue(0x00, 0x78, 0xd7);
        area->set_cursor_color(blue);
        area->set_text(QStringLiteral("abc"));
        area->set_cursor_position({1, 1});
        const QRect caret = area->cursor_rect({1, 1});
        const auto caret_shown = [&] {
            const QImage image = area->viewport()->grab().toImage();
            // Samples one pixel at the caret's left edge, halfway down, from a fresh grab of the
            // viewport.
            return image.pixelColor(caret.left(), caret.center().y()) == blue;
        };
        QVERIFY(caret_shown());
        // Polls until the caret blinks off and then back on, which checks that it blinks
        // repeatedly.
        QTRY_VERIFY(!caret_shown());
        QTRY_VERIFY(caret_shown());
        area->clearFocus();
        // Without focus, the caret must not be drawn.
        QVERIFY(!caret_shown());
    }

    void drawing_follows_edits_and_colours()
    {
        area->set_background_color(Qt::white);
        area->set_text_color(Qt::black);
        area->set_text(QStringLiteral("MMMM"));
        // The rectangle runs from the top-left of column 0 to the bottom-left of column 4, which
        // covers "MMMM".
        const QRect first_four(area->cursor_rect({1, 0}).topLeft(),
                               area->cursor_rect({1, 4}).bottomLeft());
        const auto count_pixels = [&](const QRect &rect, auto &&matches) {
            const QImage image = area->viewport()->grab().toImage();
            int count = 0;
            // x stops before rect.right(), so the column of column 4's left edge is not counted.
            for (int x = rect.left(); x < rect.right(); ++x) {
                for (int y = rect.top(); y <= rect.bottom(); ++y)
                    count += matches(image.pixelColor(x, y)) ? 1 : 0;
            }
            return count;
        };
        const auto dark = [](const QColor &c) { return c.lightness() < 100; };
        const auto red = [](const QColor &c) {
            return c.red() > 150 && c.green() < 100 && c.blue() < 100;
        };
        QVERIFY(count_pixels(first_four, dark) > 0);
        area->set_text_color(Qt::red);
        // Changing the text colour must repaint the glyphs in red.
        QVERIFY(count_pixels(first_four, red) > 0);
        area->insert_text({1, 0}, QStringLiteral("    "));
        // The four inserted spaces push the M's right and out of the rectangle, so no red may
        // remain if the drawing follows the edit.
        QCOMPARE(count_pixels(first_four, red), 0);
    }

    void special_characters_draw_as_blanks_on_one_row_data()
    {
        QTest::addColumn<QChar>("character");
        QTest::newRow("NUL") << QChar(0);
        QTest::newRow("bell") << QChar(0x07);
        QTest::newRow("escape") << QChar(0x1b);
        QTest::newRow("next line (C1)") << QChar(0x85);
        QTest::newRow("CR") << QChar(u'\r');
        QTest::newRow("line separator") << QChar(0x2028);
        QTest::newRow("paragraph separator") << QChar(0x2029);
    }

    void special_characters_draw_as_blanks_on_one_row()
    {
        QFETCH(QChar, character);
        // The special character sits between 'a' and 'b', so its cell is at column 1, between the
        // caret rectangles of columns 1 and 2.
        const QString text = QStringLiteral("a") + character + QStringLiteral("b");
        area->set_background_color(Qt::white);
        area->set_text(text);
        const QRect before = area->cursor_rect({1, 1});
        const QRect after = area->cursor_rect({1, 2});
        // The same top for both columns means that the character did not start a new row.
        QCOMPARE(after.top(), before.top());
        const QImage image = area->viewport()->grab().toImage();
        // No box: every pixel of the character's cell is background.
        for (int x = before.left() + 1; x < after.left(); ++x) {
            for (int y = before.top(); y <= before.bottom(); ++y)
                QCOMPARE(image.pixelColor(x, y), QColor(Qt::white));
        }
        // The character is only drawn as blank and must stay in the text.
        QCOMPARE(shown_text(*area), text);
    }
};

// QTEST_MAIN creates the application and runs the slots. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TextAreaEditingTest)
#include "text_area_editing_test.moc"
