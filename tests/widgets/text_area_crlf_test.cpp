/*
 * Tests how the text area treats a CR before a line feed as part of the line end, while a CR
 * anywhere else stays an ordinary character. Each data row gives a marked text, where the rows
 * show the caret as "|" and a selection in brackets. The row is loaded through start_from, driven
 * by key names, typed text, the platform Copy shortcut or synthetic mouse events, and then
 * compared as a marked string or as clipboard text. init builds a fresh shown area before every
 * row and cleanup destroys it, so no caret, selection or text carries from one row to the next.
 * The last test places the caret from code rather than by input.
 */
#include "marked_text.h"
#include "text_area_test_support.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <memory>

// A CR before a line feed is kept in the text but belongs to the line end for the caret:
// real keys and clicks never stop between CR and LF, delete them one at a time, or split
// them in a selection, and Return keeps the line's own kind of line end. A CR elsewhere
// stays an ordinary character.
class TextAreaCrLfTest : public QObject
{
    Q_OBJECT

private:
    // Owned here and replaced in init for each row, so every helper and test reads the widget of
    // the current row only.
    std::unique_ptr<TextArea> area;

    // Sets both the text and the caret or selection from one marked string, so each row starts
    // exactly where its "before" column says.
    void start_from(const QString &marked) { show_marked(area.get(), marked); }

    // A point on the character at a position, or far past the end of its line.
    QPoint point_on(TextPosition at, const QString &place) const
    {
        // The caret rectangle before the character gives the row's vertical centre, which every
        // place uses.
        const QRect left = area->cursor_rect(at);
        // Ten pixels short of the viewport's right edge lies past the end of any short line in the
        // 500-pixel area, so the click lands beyond the line's last character.
        if (place == QLatin1String("past the end"))
            return {area->viewport()->width() - 10, left.center().y()};
        // Any other place string takes this branch and gets the midpoint between the carets before
        // and after the character. For a 10-pixel-wide character whose caret sits at x 30, the
        // point is at x 35.
        const QRect right = area->cursor_rect({at.line, at.column + 1});
        return {(left.x() + right.x()) / 2, left.center().y()};
    }

private Q_SLOTS:
    // The 500 by 200 size leaves each short test line unwrapped. QVERIFY ends the row early if no
    // area could be shown.
    void init()
    {
        area = shown_text_area(QSize(500, 200));
        QVERIFY(area);
    }
    void cleanup() { area.reset(); }

    // The steps column holds key names such as "Shift+End", or "type:" followed by text to type,
    // applied in order.
    void keys_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("after");

        // The line end.
        QTest::newRow("End, then typing goes before the CR")
            << QStringLiteral("|abc\r\ndef\r") << QStringList{"End", "type:x"}
            << QStringLiteral("abcx|\r\ndef\r");
        QTest::newRow("End on the last line stops before its CR")
            << QStringLiteral("abc\r\n|def\r") << QStringList{"End", "type:x"}
            << QStringLiteral("abc\r\ndefx|\r");
        QTest::newRow("Ctrl+End stops before the last CR")
            << QStringLiteral("|abc\r\ndef\r") << QStringList{"Ctrl+End"}
            << QStringLiteral("abc\r\ndef|\r");
        QTest::newRow("Shift+End selects up to the CR")
            << QStringLiteral("a|bc\r\ndef\r") << QStringList{"Shift+End"}
            << QStringLiteral("a[bc|]\r\ndef\r");
        QTest::newRow("Shift+End, then typing replaces the text and keeps the CR")
            << QStringLiteral("a|bc\r\ndef\r") << QStringList{"Shift+End", "type:x"}
            << QStringLiteral("ax|\r\ndef\r");
        QTest::newRow("Ctrl+Shift+End selects up to the last CR")
            << QStringLiteral("a|bc\r\ndef\r") << QStringList{"Ctrl+Shift+End"}
            << QStringLiteral("a[bc\r\ndef|]\r");

        // CR LF crossed as one.
        QTest::newRow("Right from before the CR to the next line")
            << QStringLiteral("abc|\r\ndef") << QStringList{"Right"}
            << QStringLiteral("abc\r\n|def");
        QTest::newRow("Left from a line start to before the CR")
            << QStringLiteral("abc\r\n|def") << QStringList{"Left"}
            << QStringLiteral("abc|\r\ndef");
        QTest::newRow("Right over a line of only CR LF")
            << QStringLiteral("a|\r\n\r\nb") << QStringList{"Right", "Right"}
            << QStringLiteral("a\r\n\r\n|b");
        QTest::newRow("Ctrl+Right from before the CR to the next line")
            << QStringLiteral("abc|\r\ndef") << QStringList{"Ctrl+Right"}
            << QStringLiteral("abc\r\n|def");
        QTest::newRow("Ctrl+Right past a last word and its space stops before the CR")
            << QStringLiteral("|abc \r\ndef") << QStringList{"Ctrl+Right"}
            << QStringLiteral("abc |\r\ndef");
        QTest::newRow("Ctrl+Left from a line start to before the CR")
            << QStringLiteral("abc\r\n|def") << QStringList{"Ctrl+Left"}
            << QStringLiteral("abc|\r\ndef");
        QTest::newRow("Shift+Right selects CR and LF together")
            << QStringLiteral("abc|\r\ndef") << QStringList{"Shift+Right"}
            << QStringLiteral("abc[\r\n|]def");
        QTest::newRow("Shift+Left selects CR and LF together")
            << QStringLiteral("abc\r\n|def") << QStringList{"Shift+Left"}
            << QStringLiteral("abc[|\r\n]def");
        QTest::newRow("Shift+Right and back leaves no selection inside the pair")
            << QStringLiteral("abc|\r\ndef") << QStringList{"Shift+Right", "Shift+Left"}
            << QStringLiteral("abc|\r\ndef");

        // Rows.
        QTest::newRow("Down from a longer line stops before the CR")
            << QStringLiteral("abcdef|\r\nab\r\nx") << QStringList{"Down"}
            << QStringLiteral("abcdef\r\nab|\r\nx");
        QTest::newRow("Up from a longer line stops before the CR")
            << QStringLiteral("ab\r\nabcdef|\r\n") << QStringList{"Up"}
            << QStringLiteral("ab|\r\nabcdef\r\n");
        QTest::newRow("Down onto the last line stops before its CR")
            << QStringLiteral("abcdef|\r\nab\r") << QStringList{"Down", "type:x"}
            << QStringLiteral("abcdef\r\nabx|\r");
        QTest::newRow("Shift+Down selects up to the CR")
            << QStringLiteral("abcdef|\r\nab\r\n") << QStringList{"Shift+Down"}
            << QStringLiteral("abcdef[\r\nab|]\r\n");

        // Deleting.
        QTest::newRow("Delete before the CR joins the lines")
            << QStringLiteral("abc|\r\ndef\r") << QStringList{"Delete"}
            << QStringLiteral("abc|def\r");
        // The final CR has no line feed after it, yet it still counts as the line end, so the
        // caret already stands at the very end and Delete leaves the text unchanged.
        QTest::newRow("Delete before the last CR deletes nothing")
            << QStringLiteral("abc|\r") << QStringList{"Delete"} << QStringLiteral("abc|\r");
        QTest::newRow("Backspace at a line start joins the lines")
            << QStringLiteral("abc\r\n|def\r") << QStringList{"Backspace"}
            << QStringLiteral("abc|def\r");
        QTest::newRow("Backspace after a line of only CR LF removes it")
            << QStringLiteral("a\r\n\r\n|b") << QStringList{"Backspace"}
            << QStringLiteral("a\r\n|b");
        QTest::newRow("Ctrl+Delete before the CR joins the lines")
            << QStringLiteral("abc|\r\ndef") << QStringList{"Ctrl+Delete"}
            << QStringLiteral("abc|def");
        QTest::newRow("Ctrl+Delete of a last word keeps the CR")
            << QStringLiteral("ab |cd\r\nx") << QStringList{"Ctrl+Delete"}
            << QStringLiteral("ab |\r\nx");
        QTest::newRow("Ctrl+Backspace at a line start joins the lines")
            << QStringLiteral("abc\r\n|def") << QStringList{"Ctrl+Backspace"}
            << QStringLiteral("abc|def");

        // Return keeps the line's kind of line end.
        QTest::newRow("Return inside a CR LF line breaks it with CR LF")
            << QStringLiteral("ab|c\r\nd") << QStringList{"Return", "type:x"}
            << QStringLiteral("ab\r\nx|c\r\nd");
        // The new line end is a full CR LF, and the old trailing CR moves onto the new, empty last
        // line.
        QTest::newRow("Return at the end of a CR LF line")
            << QStringLiteral("abc|\r") << QStringList{"Return"} << QStringLiteral("abc\r\n|\r");
        QTest::newRow("Return in a line feed line breaks it with a line feed")
            << QStringLiteral("ab|c\nd\r") << QStringList{"Return"}
            << QStringLiteral("ab\n|c\nd\r");
        // Deleting the selection leaves the line "ad\r", which ends in a CR, so Return breaks it
        // with CR LF even though the selection crossed a line feed.
        QTest::newRow("Return over a selection: the kind of the line that is left")
            << QStringLiteral("a[b\nc|]d\r") << QStringList{"Return"}
            << QStringLiteral("a\r\n|d\r");
        // Only a line feed is inserted, and it pairs with the CR already before the caret.
        // Inserting a whole CR LF would have given "a\r\r\n".
        QTest::newRow("Return after a lone CR inside a line feed line")
            << QStringLiteral("a\r|b") << QStringList{"Return"} << QStringLiteral("a\r\n|b");

        // A CR that no line feed follows.
        QTest::newRow("Right over a lone CR inside a line")
            << QStringLiteral("a|\rb") << QStringList{"Right"} << QStringLiteral("a\r|b");
        QTest::newRow("Delete removes a lone CR inside a line")
            << QStringLiteral("a|\rb") << QStringList{"Delete"} << QStringLiteral("a|b");
        QTest::newRow("Backspace removes a lone CR inside a line")
            << QStringLiteral("a\r|b") << QStringList{"Backspace"} << QStringLiteral("a|b");
        // Trace: the first Right steps over the lone CR to a\r|\r\nb, and the second crosses the
        // remaining CR LF pair as one to a\r\r\n|b.
        QTest::newRow("of two CRs before a line feed, the first is a character")
            << QStringLiteral("a|\r\r\nb") << QStringList{"Right", "Right"}
            << QStringLiteral("a\r\r\n|b");
        // End stops after the first CR, and Backspace then removes that CR as a plain character,
        // leaving one CR LF.
        QTest::newRow("End stops between two CRs before a line feed")
            << QStringLiteral("|a\r\r\nb") << QStringList{"End", "Backspace"}
            << QStringLiteral("a|\r\nb");
    }

    // The marked state is read back from the widget, so both the text and the caret or selection
    // must match the "after" column.
    void keys()
    {
        QFETCH(QString, before);
        QFETCH(QStringList, steps);
        QFETCH(QString, after);
        start_from(before);
        perform(area.get(), steps);
        QCOMPARE(marked_state(*area), after);
    }

    // Checks that a selection's text, and not just its marked bounds, includes or leaves out the
    // CR as the key rows claim.
    void copy_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("copied");
        QTest::newRow("Shift+End: the line without its CR")
            << QStringLiteral("|abc\r\ndef\r") << QStringList{"Shift+End"} << QStringLiteral("abc");
        QTest::newRow("Shift+Down: the line with its CR LF")
            << QStringLiteral("|abc\r\ndef\r") << QStringList{"Shift+Down"}
            << QStringLiteral("abc\r\n");
    }

    void copy()
    {
        QFETCH(QString, before);
        QFETCH(QStringList, steps);
        QFETCH(QString, copied);
        start_from(before);
        // The platform's Copy shortcut becomes one more key-name step, so it goes through the same
        // perform path as the row's steps. The clipboard is application-wide, so each row reads
        // what its own copy just put there.
        perform(area.get(), steps + QStringList{QKeySequence(QKeySequence::Copy).toString()});
        QCOMPARE(QApplication::clipboard()->text(), copied);
    }

    // Positions use 1-based lines and 0-based columns. The place is either "past the end" or a
    // label for the middle of the character at that position.
    void mouse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("action");
        QTest::addColumn<TextPosition>("at");
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("after");
        const QString text = QStringLiteral("abc\r\ndef\r");

        QTest::newRow("click past the end of a line")
            << text << "click" << TextPosition{1, 0} << "past the end"
            << QStringLiteral("abc|\r\ndef\r");
        QTest::newRow("click past the end of the last line")
            << text << "click" << TextPosition{2, 0} << "past the end"
            << QStringLiteral("abc\r\ndef|\r");
        QTest::newRow("drag past the end of a line")
            << text << "drag" << TextPosition{1, 0} << "past the end"
            << QStringLiteral("a[bc|]\r\ndef\r");
        QTest::newRow("drag past the end of the next line")
            << text << "drag" << TextPosition{2, 0} << "past the end"
            << QStringLiteral("a[bc\r\ndef|]\r");
        QTest::newRow("double-click past the end: the last word")
            << text << "double-click" << TextPosition{1, 0} << "past the end"
            << QStringLiteral("[abc|]\r\ndef\r");
        QTest::newRow("double-click on the CR: the last word")
            << text << "double-click" << TextPosition{1, 3} << "centre"
            << QStringLiteral("[abc|]\r\ndef\r");
        QTest::newRow("double-click on a line of only CR LF: nothing")
            << QStringLiteral("ab\r\n\r\ncd") << "double-click" << TextPosition{2, 0}
            << "past the end" << QStringLiteral("ab\r\n|\r\ncd");
        QTest::newRow("triple-click: the line with its CR LF")
            << text << "triple-click" << TextPosition{1, 1} << "centre"
            << QStringLiteral("[abc\r\n|]def\r");
        QTest::newRow("triple-click on the last line: neither CR nor line feed")
            << text << "triple-click" << TextPosition{2, 1} << "centre"
            << QStringLiteral("abc\r\n[def|]\r");
    }

    // A drag starts after the first character of the text.
    void mouse()
    {
        QFETCH(QString, text);
        QFETCH(QString, action);
        QFETCH(TextPosition, at);
        QFETCH(QString, place);
        QFETCH(QString, after);
        // The text is set without marks, because the mouse action alone decides the caret and
        // selection.
        area->set_text(text);
        QWidget *viewport = area->viewport();
        const QPoint point = point_on(at, place);
        if (action == QLatin1String("click")) {
            QTest::mouseClick(viewport, Qt::LeftButton, {}, point);
        } else if (action == QLatin1String("drag")) {
            // The drag starts from the centre of the caret rectangle at {1,1}, which is why the
            // expected selections begin after the "a".
            const QRect from = area->cursor_rect({1, 1});
            QTest::mousePress(viewport, Qt::LeftButton, {}, from.center());
            // The move event is built by hand so that it carries the held left button in its
            // buttons state; the widget needs that to extend the selection as a drag.
            QMouseEvent move(QEvent::MouseMove, point, viewport->mapToGlobal(point), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &move);
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, point);
        } else {
            // A double-click followed at once by a click at the same point, within the
            // double-click interval, counts as a triple-click.
            QTest::mouseDClick(viewport, Qt::LeftButton, {}, point);
            if (action == QLatin1String("triple-click"))
                QTest::mouseClick(viewport, Qt::LeftButton, {}, point);
        }
        QCOMPARE(marked_state(*area), after);
    }

    // Placed from the program between CR and LF, the caret goes before the CR, so that
    // typing there never splits them.
    void placed_caret_stays_out_of_the_pair()
    {
        // After set_text the caret stands at the end of the last line, before its trailing CR, as
        // the first comparison shows.
        area->set_text(QStringLiteral("abc\r\ndef\r"));
        QCOMPARE(area->cursor_position(), (TextPosition{2, 3}));
        area->set_cursor_position({1, 4});
        QCOMPARE(area->cursor_position(), (TextPosition{1, 3}));
        // Typing at the corrected place lands before the CR, so the pair stays whole.
        QTest::keyClicks(area.get(), QStringLiteral("x"));
        QCOMPARE(shown_text(*area), QStringLiteral("abcx\r\ndef\r"));
    }
};

// QTEST_MAIN supplies main with a QApplication, which the widgets and the clipboard need. The moc
// include is required because the Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(TextAreaCrLfTest)
#include "text_area_crlf_test.moc"
