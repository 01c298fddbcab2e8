/*
 * Qt Test cases for caret motion, selection and deletion in a TextArea, produced the way a user
 * produces them. Table rows give the text before and after in a marked form, where | is the caret
 * and brackets hold the selection, together with the steps to perform between the two. keys runs
 * those rows through start_from, perform and marked_state. The click tests find their points with
 * cursor_rect, so they follow whatever font the area uses. init gives each test function a fresh
 * 500 by 200 area.
 */
#include "marked_text.h"
#include "text_area_test_support.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>

#include <memory>

// The caret, the selection and deletions as the user drives them with real keys, mouse
// clicks and input-method commits: whole characters, words by code points and by ICU's
// Chinese dictionary, the remembered column and the edges of the text.
class TextAreaMotionTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TextArea> area;

    // Sets up the area from a marked string, so each row states its starting caret and selection
    // in the same notation that marked_state returns.
    void start_from(const QString &marked) { show_marked(area.get(), marked); }

    // A point on the character that starts at a column of line 1: its middle, its right
    // half, or far past the end of the line.
    QPoint point_on(int column, const QString &place)
    {
        // right half is one pixel left of the next caret, still inside the character. past the end
        // is 10 pixels from the viewport's right edge on the same row. Any other place, such as
        // centre, gives the midpoint between the two caret edges.
        const QRect left = area->cursor_rect({1, column});
        const QRect right = area->cursor_rect({1, column + 1});
        if (place == QLatin1String("right half"))
            return {right.x() - 1, left.center().y()};
        if (place == QLatin1String("past the end"))
            return {area->viewport()->width() - 10, left.center().y()};
        return {(left.x() + right.x()) / 2, left.center().y()};
    }

private Q_SLOTS:
    void init()
    {
        area = shown_text_area(QSize(500, 200));
        QVERIFY(area);
    }
    void cleanup() { area.reset(); }

    void keys_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("after");

        // Whole characters.
        QTest::newRow("Right over e and a combining acute")
            << QStringLiteral("|e\u0301x") << QStringList{"Right"} << QStringLiteral("e\u0301|x");
        // Two regional indicators form one flag, so a single Left crosses both code points.
        QTest::newRow("Left over a flag")
            << QStringLiteral("\U0001F1E8\U0001F1F3|x") << QStringList{"Left"}
            << QStringLiteral("|\U0001F1E8\U0001F1F3x");
        // Three conjoining jamo form one syllable, so Right skips three columns at once.
        QTest::newRow("Right over a Hangul syllable of jamo")
            << QStringLiteral("|\u1100\u1161\u11A8x") << QStringList{"Right"}
            << QStringLiteral("\u1100\u1161\u11A8|x");
        // Three emoji joined by two zero-width joiners are five code points, selected as one
        // character.
        QTest::newRow("Shift+Left selects a joined family emoji whole")
            << QStringLiteral("a\U0001F469\u200D\U0001F469\u200D\U0001F467|")
            << QStringList{"Shift+Left"}
            << QStringLiteral("a[|\U0001F469\u200D\U0001F469\u200D\U0001F467]");
        QTest::newRow("Shift+Right selects a skin-toned emoji whole")
            << QStringLiteral("|\U0001F44D\U0001F3FDx") << QStringList{"Shift+Right"}
            << QStringLiteral("[\U0001F44D\U0001F3FD|]x");
        // The flag's two code points go in a single Delete.
        QTest::newRow("Delete removes a whole flag")
            << QStringLiteral("|\U0001F1E8\U0001F1F3x") << QStringList{"Delete"}
            << QStringLiteral("|x");
        QTest::newRow("Delete removes a heart with its variation selector")
            << QStringLiteral("a|\u2764\uFE0Fb") << QStringList{"Delete"} << QStringLiteral("a|b");
        // Unlike Right and Delete, Backspace after e and its combining accent removes only the
        // accent.
        QTest::newRow("Backspace removes one code point, as Windows text fields do")
            << QStringLiteral("e\u0301|x") << QStringList{"Backspace"} << QStringLiteral("e|x");
        QTest::newRow("Backspace removes an astral character whole")
            << QStringLiteral("a😀|") << QStringList{"Backspace"} << QStringLiteral("a|");

        // Astral letters are letters.
        QTest::newRow("Ctrl+Left past an astral ideograph and on")
            << QStringLiteral("ab 𠮷|") << QStringList{"Ctrl+Left", "Ctrl+Left"}
            << QStringLiteral("|ab 𠮷");
        // The emoji is a word of its own: one Ctrl+Left stops just before it and not before ab.
        QTest::newRow("Ctrl+Left past an emoji")
            << QStringLiteral("ab 😀|") << QStringList{"Ctrl+Left"} << QStringLiteral("ab |😀");
        // Mathematical bold letters are astral letters, so the word deleted holds both of them.
        QTest::newRow("Ctrl+Backspace deletes astral letters")
            << QStringLiteral("x 𝐀𝐁|") << QStringList{"Ctrl+Backspace"} << QStringLiteral("x |");
        QTest::newRow("Ctrl+Right over astral letters and the space after them")
            << QStringLiteral("|𝐀𝐁 x") << QStringList{"Ctrl+Right"} << QStringLiteral("𝐀𝐁 |x");

        // Words of Chinese, runs of punctuation.
        QTest::newRow("Ctrl+Right stops after a Chinese word")
            << QStringLiteral("|我们的编辑器") << QStringList{"Ctrl+Right", "Ctrl+Right"}
            << QStringLiteral("我们的|编辑器");
        // Two Ctrl+Left from the end stop at the same place that two Ctrl+Right from the start
        // reach.
        QTest::newRow("Ctrl+Left stops at the same words")
            << QStringLiteral("我们的编辑器|") << QStringList{"Ctrl+Left", "Ctrl+Left"}
            << QStringLiteral("我们的|编辑器");
        // Selects 编辑 only, the same word that a double-click picks.
        QTest::newRow("Ctrl+Shift+Right selects a Chinese word")
            << QStringLiteral("我们的|编辑器") << QStringList{"Ctrl+Shift+Right"}
            << QStringLiteral("我们的[编辑|]器");
        // From column 2, Ctrl+Delete removes the one-character word 的.
        QTest::newRow("Ctrl+Delete deletes a Chinese word")
            << QStringLiteral("我们|的编辑器") << QStringList{"Ctrl+Delete"}
            << QStringLiteral("我们|编辑器");
        // From column 5, Ctrl+Backspace removes 编辑 and leaves 器.
        QTest::newRow("Ctrl+Backspace deletes a Chinese word")
            << QStringLiteral("我们的编辑|器") << QStringList{"Ctrl+Backspace"}
            << QStringLiteral("我们的|器");
        QTest::newRow("Ctrl+Right over a run of slashes")
            << QStringLiteral("a|//b") << QStringList{"Ctrl+Right"} << QStringLiteral("a//|b");
        // The ellipsis counts as one run of punctuation, and the space after it goes with it.
        QTest::newRow("Ctrl+Delete deletes an ellipsis and its space")
            << QStringLiteral("a|... b") << QStringList{"Ctrl+Delete"} << QStringLiteral("a|b");
        QTest::newRow("Ctrl+Right at a line end goes to the next line")
            << QStringLiteral("ab|\ncd") << QStringList{"Ctrl+Right"} << QStringLiteral("ab\n|cd");
        QTest::newRow("Ctrl+Backspace at a line start joins the lines")
            << QStringLiteral("ab\n|cd") << QStringList{"Ctrl+Backspace"}
            << QStringLiteral("ab|cd");

        // The anchor after an input-method commit.
        QTest::newRow("Shift+Left after a commit selects the last character")
            << QStringLiteral("ab|")
            << QStringList{"Shift+Left", "Shift+Right", "commit:中文", "Shift+Left"}
            << QStringLiteral("ab中[|文]");

        // The remembered column.
        QTest::newRow("Ctrl+Backspace forgets the column kept for Up")
            << QStringLiteral("abcdef|\nabcdef") << QStringList{"Down", "Ctrl+Backspace", "Up"}
            << QStringLiteral("|abcdef\n");
        // Down lands at the end of ab, column 2, while keeping column 6 in mind. Ctrl+Delete there
        // joins the empty third line, and the next Down reaches abcdef at column 2, not 6.
        QTest::newRow("Ctrl+Delete forgets the column kept for Down")
            << QStringLiteral("abcdef|\nab\n\nabcdef") << QStringList{"Down", "Ctrl+Delete", "Down"}
            << QStringLiteral("abcdef\nab\nab|cdef");
        QTest::newRow("Ctrl+A forgets the column kept for Up")
            << QStringLiteral("ab|cdefghij\nabcdefghij\nabcdefghijkl")
            << QStringList{"Down", "Ctrl+A", "Up"}
            << QStringLiteral("abcdefghij\nabcdefghij|\nabcdefghijkl");

        // The edges of the text.
        QTest::newRow("Shift+Up on the first row selects to the start")
            << QStringLiteral("ab|c\nd") << QStringList{"Shift+Up"} << QStringLiteral("[|ab]c\nd");
        QTest::newRow("Shift+Down on the last row selects to the end")
            << QStringLiteral("a\nb|cd") << QStringList{"Shift+Down"}
            << QStringLiteral("a\nb[cd|]");
        // Plain Up on the first row leaves both the selection and the caret as they were, unlike
        // Shift+Up above.
        QTest::newRow("Up on the first row keeps the selection")
            << QStringLiteral("[ab|]c") << QStringList{"Up"} << QStringLiteral("[ab|]c");
    }

    // Each row sets up its marked text, runs its steps in order and compares the result in the
    // same notation.
    void keys()
    {
        QFETCH(QString, before);
        QFETCH(QStringList, steps);
        QFETCH(QString, after);
        start_from(before);
        perform(area.get(), steps);
        QCOMPARE(marked_state(*area), after);
    }

    // Wherever a click lands, the caret stands between whole characters.
    void clicks_place_the_caret_between_whole_characters()
    {
        // Columns are code points: the two e-and-accent pairs start at 0 and 2, the flag at 4, the
        // heart and its selector at 6, the three jamo at 8, x at 11, and the end is 12. These are
        // the only columns that fall between whole characters.
        const QString text =
            QStringLiteral("e\u0301e\u0301\U0001F1E8\U0001F1F3\u2764\uFE0F\u1100\u1161\u11A8x");
        const QList<int> boundaries{0, 2, 4, 6, 8, 11, 12};
        area->set_text(text);
        const int y = area->cursor_rect({1, 0}).center().y();
        const int end_x = area->cursor_rect({1, 12}).x();
        // Clicks every pixel from the left edge to 5 pixels past the end of the row; a failure
        // message names the x and the column it gave.
        for (int x = 0; x <= end_x + 5; ++x) {
            QTest::mouseClick(area->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
            QVERIFY2(
                boundaries.contains(area->cursor_position().column),
                qPrintable(
                    QStringLiteral("x %1: column %2").arg(x).arg(area->cursor_position().column)));
        }
    }

    void double_click_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("after");
        // column picks the character clicked and place where on it, as point_on reads them.
        QTest::newRow("a Latin word")
            << QStringLiteral("hello world") << 1 << "centre" << QStringLiteral("[hello|] world");
        // A point in the right half of the o, nearer the gap after the word, still selects hello
        // and not the space.
        QTest::newRow("the right half of a word's last letter")
            << QStringLiteral("hello world") << 4 << "right half"
            << QStringLiteral("[hello|] world");
        // The selection stops before the comma.
        QTest::newRow("the right half of the last letter before a comma")
            << QStringLiteral("area, again") << 3 << "right half"
            << QStringLiteral("[area|], again");
        QTest::newRow("a Chinese word of two characters")
            << QStringLiteral("我们的编辑器") << 4 << "centre" << QStringLiteral("我们的[编辑|]器");
        QTest::newRow("a Chinese word of one character")
            << QStringLiteral("我们的编辑器") << 2 << "centre" << QStringLiteral("我们[的|]编辑器");
        QTest::newRow("astral letters")
            << QStringLiteral("ab 𝐀𝐁 cd") << 3 << "centre" << QStringLiteral("ab [𝐀𝐁|] cd");
        QTest::newRow("a run of punctuation")
            << QStringLiteral("a//b") << 1 << "centre" << QStringLiteral("a[//|]b");
        // Column 10 is the last letter, but the point lies past the end of the line; the line's
        // last word is selected.
        QTest::newRow("past the end of a line: its last word")
            << QStringLiteral("hello world") << 10 << "past the end"
            << QStringLiteral("hello [world|]");
    }

    // Double-click selects the unit under the pointer: the same words as the keys use.
    void double_click()
    {
        QFETCH(QString, text);
        QFETCH(int, column);
        QFETCH(QString, place);
        QFETCH(QString, after);
        area->set_text(text);
        // The point comes from the font's own caret positions, so the row does not depend on glyph
        // widths.
        QTest::mouseDClick(area->viewport(), Qt::LeftButton, Qt::NoModifier,
                           point_on(column, place));
        QCOMPARE(marked_state(*area), after);
    }
};

QTEST_MAIN(TextAreaMotionTest)
#include "text_area_motion_test.moc"
