/*
 * Checks the accessible interface of a shown TextArea as a screen reader would read it: role and
 * state, the text with its caret and selections in UTF-16 offsets, editing through the editable
 * interface, the text items at, before and after an offset, hit testing, and the attributes of a
 * find highlight. Each test builds a fresh area, shows it and waits until it is exposed so glyph
 * geometry exists, then sets a text with an astral character. Line and column positions of the
 * area count characters, so the tests pin down how they map to offsets: column 1 after the astral
 * character is offset 8.
 */
#include "support/text_position_testing.h"
#include "text/view/text_area.h"

#include <QAccessible>
#include <QColor>
#include <QTest>

#include <memory>

// Lets the boundary type be a QTest data column.
Q_DECLARE_METATYPE(QAccessible::TextBoundaryType)

class TextAreaAccessibilityTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TextArea> area;

    // Returns nullptr when no accessible interface exists; most tests call through the result
    // without checking it.
    QAccessibleTextInterface *text_interface()
    {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(area.get());
        return accessible ? accessible->textInterface() : nullptr;
    }

private Q_SLOTS:
    void init()
    {
        area = std::make_unique<TextArea>();
        area->resize(300, 200);
        area->show();
        QVERIFY(QTest::qWaitForWindowExposed(area.get()));
        // "first" is 0-5, its line feed 5, the astral character 6-8, the space 8 and "second"
        // 9-15, so 15 units in all.
        area->set_text(QStringLiteral("first\n\U0001F600 second"));
    }
    void cleanup() { area.reset(); }

    void describes_an_editable_multi_line_text()
    {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(area.get());
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::EditableText);
        QVERIFY(accessible->state().editable);
        QVERIFY(accessible->state().multiLine);
        QVERIFY(accessible->editableTextInterface());
        QCOMPARE(accessible->text(QAccessible::Value), QStringLiteral("first\n\U0001F600 second"));
    }

    void reads_text_and_caret_in_utf16_offsets()
    {
        QAccessibleTextInterface *text = text_interface();
        QVERIFY(text);
        QCOMPARE(text->characterCount(), 15);
        QCOMPARE(text->text(0, 5), QStringLiteral("first"));
        // Offsets 6 to 9 take both units of the astral character and the space after it.
        QCOMPARE(text->text(6, 9), QStringLiteral("\U0001F600 "));
        // The caret after the astral character: line 2, column 1.
        area->set_cursor_position({2, 1});
        QCOMPARE(text->cursorPosition(), 8);
        text->setCursorPosition(3);
        QCOMPARE(area->cursor_position(), (TextPosition{1, 3}));
    }

    void reads_and_sets_the_selection()
    {
        QAccessibleTextInterface *text = text_interface();
        area->add_selection({1, 1}, {1, 3});
        area->add_selection({2, 3}, {2, 5});
        QCOMPARE(text->selectionCount(), 2);
        int start = -1;
        int end = -1;
        text->selection(1, &start, &end);
        QCOMPARE(start, 10);
        QCOMPARE(end, 12);
        // The first selection is removed and "fi" added; selected_text joins the ranges in text
        // order with a line feed.
        text->removeSelection(0);
        text->addSelection(0, 2);
        QCOMPARE(area->selected_text(), QStringLiteral("fi\nec"));
    }

    void edits_through_the_editable_interface()
    {
        QAccessibleEditableTextInterface *edit =
            QAccessible::queryAccessibleInterface(area.get())->editableTextInterface();
        // "first" becomes "first!", then "irst!", and replacing offsets 0-4 gives "F!".
        edit->insertText(5, QStringLiteral("!"));
        edit->deleteText(0, 1);
        edit->replaceText(0, 4, QStringLiteral("F"));
        QCOMPARE(text_interface()->text(0, text_interface()->characterCount()),
                 QStringLiteral("F!\n\U0001F600 second"));
    }

    void text_items_stay_on_their_line_data()
    {
        // The query column chooses the call: 0 textAtOffset, -1 textBeforeOffset, 1
        // textAfterOffset.
        QTest::addColumn<int>("query");  // 0 at, -1 before, 1 after
        QTest::addColumn<QAccessible::TextBoundaryType>("boundary");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        // "ab cd. Ef" 0-9, its line feed 9; the astral character 10-12, "x" 12, line feed 13;
        // "last" 14-18.
        const auto c = QAccessible::CharBoundary;
        const auto w = QAccessible::WordBoundary;
        const auto s = QAccessible::SentenceBoundary;
        const auto l = QAccessible::LineBoundary;
        QTest::newRow("character") << 0 << c << 0 << QStringLiteral("a") << 0 << 1;
        QTest::newRow("astral character") << 0 << c << 10 << QStringLiteral("\U0001F600") << 10 << 12;
        // An offset between the two units of an astral character gives the whole character, 10-12.
        QTest::newRow("inside an astral character") << 0 << c << 11 << QStringLiteral("\U0001F600")
                                                    << 10 << 12;
        QTest::newRow("line feed") << 0 << c << 9 << QStringLiteral("\n") << 9 << 10;
        // At the end of the text there is no character: an empty string with start and end both
        // 18.
        QTest::newRow("end of the text: no character") << 0 << c << 18 << QString() << 18 << 18;
        QTest::newRow("word") << 0 << w << 4 << QStringLiteral("cd") << 3 << 5;
        // The sentence keeps its trailing space; the one at offset 8 stops at the line feed at 9
        // rather than running into the next line.
        QTest::newRow("sentence") << 0 << s << 1 << QStringLiteral("ab cd. ") << 0 << 7;
        QTest::newRow("sentence ends at the line feed") << 0 << s << 8 << QStringLiteral("Ef") << 7
                                                        << 9;
        // A line item includes its line feed, while the last line, having none, ends at 18.
        QTest::newRow("line with its line feed") << 0 << l << 11
                                                 << QStringLiteral("\U0001F600x\n") << 10 << 14;
        QTest::newRow("last line at the end of the text") << 0 << l << 18 << QStringLiteral("last")
                                                          << 14 << 18;
        QTest::newRow("character before") << -1 << c << 12 << QStringLiteral("\U0001F600") << 10
                                          << 12;
        // Nothing comes before offset 0, so the result is empty with start and end 0.
        QTest::newRow("character before the start") << -1 << c << 0 << QString() << 0 << 0;
        QTest::newRow("line before") << -1 << l << 15 << QStringLiteral("\U0001F600x\n") << 10
                                     << 14;
        // The item after "cd" is the punctuation with its space, ". ", 5-7.
        QTest::newRow("word after: the punctuation and space") << 1 << w << 3 << QStringLiteral(". ") << 5 << 7;
        QTest::newRow("line after") << 1 << l << 0 << QStringLiteral("\U0001F600x\n") << 10 << 14;
        QTest::newRow("nothing after the last character") << 1 << c << 17 << QString() << 18 << 18;
    }

    void text_items_stay_on_their_line()
    {
        QFETCH(int, query);
        QFETCH(QAccessible::TextBoundaryType, boundary);
        QFETCH(int, offset);
        QFETCH(QString, expected);
        QFETCH(int, start);
        QFETCH(int, end);
        area->set_text(QStringLiteral("ab cd. Ef\n\U0001F600x\nlast"));
        QAccessibleTextInterface *text = text_interface();
        // -2 differs from every expected start and end, so a call that leaves them unset fails the
        // comparison.
        int got_start = -2;
        int got_end = -2;
        const QString got = query < 0   ? text->textBeforeOffset(offset, boundary, &got_start, &got_end)
                            : query > 0 ? text->textAfterOffset(offset, boundary, &got_start, &got_end)
                                        : text->textAtOffset(offset, boundary, &got_start, &got_end);
        QCOMPARE(got, expected);
        QCOMPARE(got_start, start);
        QCOMPARE(got_end, end);
    }

    void offset_at_a_point_is_the_glyph_under_it()
    {
        // Wide glyphs: a width over 4 keeps left()+1 and right()-1, where right() is the last
        // pixel, inside the same glyph.
        area->set_text(QStringLiteral("WWW"));
        QAccessibleTextInterface *text = text_interface();
        for (int offset = 0; offset < 3; ++offset) {
            const QRect glyph = text->characterRect(offset);
            QVERIFY(glyph.width() > 4);
            const int y = glyph.center().y();
            QCOMPARE(text->offsetAtPoint({glyph.left() + 1, y}), offset);
            QCOMPARE(text->offsetAtPoint({glyph.right() - 1, y}), offset);
        }
    }

    void find_match_shows_as_its_background_colour_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        // The text is "first\n\U0001F600 second", 15 units; the match is "second", 9-15.
        QTest::newRow("before the match") << 3 << QString() << 0 << 9;
        QTest::newRow("first character of the match")
            << 9 << QStringLiteral("background-color:rgb(205,232,255);") << 9 << 15;
        QTest::newRow("last character of the match")
            << 14 << QStringLiteral("background-color:rgb(205,232,255);") << 9 << 15;
        // At the end of the text the run is empty, 15 to 15, with no attributes.
        QTest::newRow("end of the text") << 15 << QString() << 15 << 15;
    }

    void find_match_shows_as_its_background_colour()
    {
        QFETCH(int, offset);
        QFETCH(QString, expected);
        QFETCH(int, start);
        QFETCH(int, end);
        // 0xcd, 0xe8, 0xff are 205, 232, 255, the values the expected style string shows.
        area->set_highlight_color(QColor(0xcd, 0xe8, 0xff));
        area->add_highlight({2, 2}, {2, 8});
        int got_start = -2;
        int got_end = -2;
        QCOMPARE(text_interface()->attributes(offset, &got_start, &got_end), expected);
        QCOMPARE(got_start, start);
        QCOMPARE(got_end, end);
    }
};

QTEST_MAIN(TextAreaAccessibilityTest)
#include "text_area_accessibility_test.moc"
