/*
 * Qt Test cases for a TextArea holding several selection ranges at once, and highlight ranges
 * apart from them. They cover how ranges are ordered, merged and split, and how copy, cut, typing,
 * paste, input-method events and editing keys act on all of them at once. They also check how
 * selections and highlights follow edits made through insert_text and delete_text. init builds a
 * 400 by 300 area with two lines of text and three selections added out of text order. Highlights
 * are added in each test and are checked to move, grow and vanish with their text.
 */
#include "text/view/text_area.h"
#include "text_area_test_support.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// Three ranges over "one two three\nfour five": "one", "three\nf" and "five", caret at
// the end of the middle range.
class TextAreaSelectionTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TextArea> area;

private Q_SLOTS:
    void init()
    {
        area = std::make_unique<TextArea>();
        area->resize(400, 300);
        area->show();
        QVERIFY(QTest::qWaitForWindowExposed(area.get()));
        area->setFocus();
        area->set_text(QStringLiteral("one two three\nfour five"));
        // Added out of text order, so that ranges_are_kept_in_text_order can check the sorting.
        area->add_selection({2, 5}, {2, 9});
        area->add_selection({1, 0}, {1, 3});
        area->add_selection({1, 8}, {2, 1});
        area->set_cursor_position({2, 1});
    }
    void cleanup() { area.reset(); }

    void ranges_are_kept_in_text_order()
    {
        const QList<TextRange> expected{{{1, 0}, {1, 3}}, {{1, 8}, {2, 1}}, {{2, 5}, {2, 9}}};
        QCOMPARE(area->selection_ranges(), expected);
        QVERIFY(area->has_selection());
    }

    void adding_merges_overlapping_and_touching_ranges()
    {
        // {1,2}-{1,5} overlaps {1,0}-{1,3} and merges into {1,0}-{1,5}. {2,1}-{2,2} starts where
        // the second range ends, so the two join into {1,8}-{2,2}.
        area->add_selection({1, 2}, {1, 5});
        area->add_selection({2, 9}, {2, 9});  // empty: ignored
        area->add_selection({2, 1}, {2, 2});  // touches the second
        const QList<TextRange> expected{{{1, 0}, {1, 5}}, {{1, 8}, {2, 2}}, {{2, 5}, {2, 9}}};
        QCOMPARE(area->selection_ranges(), expected);
    }

    void removing_splits_ranges()
    {
        // Removing {1,10}-{2,7} keeps the part of the second range before it, {1,8}-{1,10}, and
        // the part of the third after it, {2,7}-{2,9}. The first range lies outside and stays.
        area->remove_selection({1, 10}, {2, 7});
        const QList<TextRange> expected{{{1, 0}, {1, 3}}, {{1, 8}, {1, 10}}, {{2, 7}, {2, 9}}};
        QCOMPARE(area->selection_ranges(), expected);
        // Removing across the whole text leaves no range at all.
        area->remove_selection({1, 0}, area->buffer().end_of_text());
        QVERIFY(!area->has_selection());
    }

    void copy_joins_ranges_with_line_feeds_data()
    {
        QTest::addColumn<bool>("by_key");
        QTest::newRow("standard copy key") << true;
        QTest::newRow("copy action") << false;
    }

    void copy_joins_ranges_with_line_feeds()
    {
        QFETCH(bool, by_key);
        if (by_key)
            press(area.get(), QKeySequence::Copy);
        else
            area->copy();
        // The three ranges' text with a line feed between each: one, three\nf and five. Copying
        // changes neither the ranges nor the text.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("one\nthree\nf\nfive"));
        QCOMPARE(area->selection_ranges().size(), 3);
        QCOMPARE(shown_text(*area), QStringLiteral("one two three\nfour five"));
    }

    void cut_deletes_every_range()
    {
        press(area.get(), QKeySequence::Cut);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("one\nthree\nf\nfive"));
        // Cut removes one, three\nf and five, leaving " two " and "our ". The caret ends at {1,
        // 5}, where the middle range began: column 8 less the 3 columns of one.
        QCOMPARE(shown_text(*area), QStringLiteral(" two our "));
        QVERIFY(!area->has_selection());
        QCOMPARE(area->cursor_position(), (TextPosition{1, 5}));
    }

    void input_replaces_every_range_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("expected");
        // Each kind of input removes all three ranges and puts its text only where the middle
        // range was, at the caret. Backspace and Delete remove the ranges and nothing more.
        QTest::newRow("typing") << "type"
                                << " two Xour ";
        QTest::newRow("paste") << "paste"
                               << " two Xour ";
        QTest::newRow("input method commit") << "commit"
                                             << " two 中our ";
        QTest::newRow("Backspace") << "backspace"
                                   << " two our ";
        QTest::newRow("Delete") << "delete"
                                << " two our ";
        QTest::newRow("Return") << "return"
                                << " two \nour ";
    }

    void input_replaces_every_range()
    {
        QFETCH(QString, how);
        if (how == QLatin1String("type")) {
            QTest::keyClicks(area.get(), QStringLiteral("X"));
        } else if (how == QLatin1String("paste")) {
            QApplication::clipboard()->setText(QStringLiteral("X"));
            press(area.get(), QKeySequence::Paste);
        } else if (how == QLatin1String("commit")) {
            QInputMethodEvent event(QString(), {});
            event.setCommitString(QStringLiteral("中"));
            QApplication::sendEvent(area.get(), &event);
        } else if (how == QLatin1String("backspace")) {
            QTest::keyClick(area.get(), Qt::Key_Backspace);
        } else if (how == QLatin1String("delete")) {
            QTest::keyClick(area.get(), Qt::Key_Delete);
        } else {
            QTest::keyClick(area.get(), Qt::Key_Return);
        }
        QTEST(shown_text(*area), "expected");
        QVERIFY(!area->has_selection());
    }

    void input_method_preedit_removes_the_ranges()
    {
        // A preedit string with nothing committed already deletes the text of every range.
        QInputMethodEvent event(QStringLiteral("zh"), {});
        QApplication::sendEvent(area.get(), &event);
        QVERIFY(!area->has_selection());
        QCOMPARE(shown_text(*area), QStringLiteral(" two our "));
    }

    void movement_and_new_selections_end_it_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("expected_selection");
        // Shift+Right from the caret at {2, 1} selects the o of four; select all takes the whole
        // text.
        QTest::newRow("arrow") << "arrow"
                               << "";
        QTest::newRow("shift arrow starts a new selection") << "shift arrow"
                                                            << "o";
        QTest::newRow("click") << "click"
                               << "";
        QTest::newRow("select all") << "select all"
                                    << "one two three\nfour five";
    }

    void movement_and_new_selections_end_it()
    {
        QFETCH(QString, how);
        // Each action must end the multiple selection, leaving at most one range, with exactly one
        // selection_changed signal and the text untouched.
        QSignalSpy changed(area.get(), &TextArea::selection_changed);
        if (how == QLatin1String("arrow"))
            press(area.get(), QKeySequence::MoveToNextChar);
        else if (how == QLatin1String("shift arrow"))
            press(area.get(), QKeySequence::SelectNextChar);
        else if (how == QLatin1String("click"))
            QTest::mouseClick(area->viewport(), Qt::LeftButton, {},
                              area->cursor_rect({1, 5}).center());
        else
            press(area.get(), QKeySequence::SelectAll);
        QTEST(area->selected_text(), "expected_selection");
        QVERIFY(area->selection_ranges().size() <= 1);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(shown_text(*area), QStringLiteral("one two three\nfour five"));
    }

    void ranges_follow_program_edits()
    {
        area->insert_text({1, 0}, QStringLiteral(">"));   // at a range start: not inside
        area->insert_text({1, 10}, QStringLiteral("+"));  // strictly inside the second
        const QList<TextRange> expected{{{1, 1}, {1, 4}}, {{1, 9}, {2, 1}}, {{2, 5}, {2, 9}}};
        QCOMPARE(area->selection_ranges(), expected);
        QCOMPARE(area->selected_text(), QStringLiteral("one\nt+hree\nf\nfive"));
        // Deleting {2,4}-{2,9}, which is " five", takes the whole third range; that range is
        // dropped, not kept as an empty one.
        area->delete_text({2, 4}, {2, 9});
        QCOMPARE(area->selection_ranges().size(), 2);
    }

    void highlight_follows_edits_data()
    {
        QTest::addColumn<TextPosition>("at");
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<TextRange>("expected");
        // The highlight covers "two" (1,4)-(1,7).
        QTest::newRow("insertion before moves it")
            << TextPosition{1, 0} << "ab" << TextRange{{1, 6}, {1, 9}};
        QTest::newRow("line feed before moves it down") << TextPosition{1, 1} << "\n"
                                                        << TextRange{{2, 3}, {2, 6}};
        QTest::newRow("insertion strictly inside grows it")
            << TextPosition{1, 5} << "XY" << TextRange{{1, 4}, {1, 9}};
        QTest::newRow("insertion at its start does not grow it")
            << TextPosition{1, 4} << "X" << TextRange{{1, 5}, {1, 8}};
        QTest::newRow("insertion at its end does not grow it")
            << TextPosition{1, 7} << "X" << TextRange{{1, 4}, {1, 7}};
        QTest::newRow("insertion after leaves it") << TextPosition{2, 0} << "X\n"
                                                   << TextRange{{1, 4}, {1, 7}};
    }

    void highlight_follows_edits()
    {
        QFETCH(TextPosition, at);
        QFETCH(QString, inserted);
        // Clears the three selections so that only the highlight is in play.
        area->clear_selection();
        area->add_highlight({1, 4}, {1, 7});
        area->insert_text(at, inserted);
        QCOMPARE(area->highlight_ranges().size(), 1);
        QTEST(area->highlight_ranges().front(), "expected");
    }

    void highlight_typed_inside_grows_and_goes_with_its_text()
    {
        area->clear_selection();
        area->add_highlight({1, 4}, {1, 7});
        area->set_cursor_position({1, 5});
        // Typing inside the highlight grows it, the same as insert_text strictly inside.
        QTest::keyClicks(area.get(), QStringLiteral("ww"));
        QCOMPARE(area->highlight_ranges().front(), (TextRange{{1, 4}, {1, 9}}));
        // Deleting {1,2}-{1,6} takes the first two columns of the highlight: its start is cut to
        // 2, and its end moves back by 4, from 9 to 5.
        area->delete_text({1, 2}, {1, 6});
        QCOMPARE(area->highlight_ranges().front(), (TextRange{{1, 2}, {1, 5}}));
        area->delete_text({1, 0}, {2, 0});
        QVERIFY(area->highlight_ranges().isEmpty());
    }

    void highlight_removal_and_colour()
    {
        area->add_highlight({1, 0}, {1, 3});
        area->add_highlight({2, 0}, {2, 4});
        area->remove_highlight({1, 0}, area->buffer().end_of_text());
        QVERIFY(area->highlight_ranges().isEmpty());
        area->set_highlight_color(QColor(0xcd, 0xe8, 0xff));
        QCOMPARE(area->highlight_color(), QColor(0xcd, 0xe8, 0xff));
    }

    void many_ranges_in_text_order()
    {
        QStringList lines;
        for (int i = 0; i < 20000; ++i)
            lines << QStringLiteral("ab cd");
        area->set_text(lines.join(QLatin1Char('\n')));
        for (int line = 1; line <= 20000; ++line) {
            // Two ranges on each line, "ab" and "cd": 40,000 in all, added in text order.
            area->add_selection({line, 0}, {line, 2});
            area->add_selection({line, 3}, {line, 5});
        }
        QCOMPARE(area->selection_ranges().size(), 40000);
        QCOMPARE(area->selection_ranges().back(), (TextRange{{20000, 3}, {20000, 5}}));
        area->viewport()->grab();
        press(area.get(), QKeySequence::Cut);
        QCOMPARE(area->buffer().line_count(), 20000);
        QCOMPARE(area->buffer().line_text(17), QStringLiteral(" "));
    }

    void line_of_zero_width_characters_shows_its_selection_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("zero-width space") << QStringLiteral("\u200B");
        QTest::newRow("byte-order mark") << QStringLiteral("\uFEFF");
        QTest::newRow("Mongolian vowel separator") << QStringLiteral("\u180E\u180E");
    }

    // Selected, a line of characters that take no room still shows something selected.
    void line_of_zero_width_characters_shows_its_selection()
    {
        QFETCH(QString, line);
        area->set_text(QStringLiteral("a\n") + line + QStringLiteral("\nb"));
        area->clear_selection();
        area->add_selection({2, 0}, {2, int(line.toUcs4().size())});
        area->set_cursor_position({1, 0});
        const QRect row = area->cursor_rect({2, 0});
        const QImage image = area->viewport()->grab().toImage();
        const QColor selected = area->palette().color(QPalette::Active, QPalette::Highlight);
        int marked = 0;
        for (int y = row.top(); y <= row.bottom(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                marked += image.pixelColor(x, y) == selected;
        }
        QVERIFY2(marked >= 3 * row.height(), qPrintable(QString::number(marked)));
    }
};

QTEST_MAIN(TextAreaSelectionTest)
#include "text_area_selection_test.moc"
