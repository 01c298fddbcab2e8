/*
 * Checks a freshly built TextEditor: its starting field values, its fonts, where each widget of
 * its layout lies at several window sizes, the colours it paints, how its separate scroll bar
 * follows the text area, and where the keyboard focus starts. Each test gets a new, hidden editor
 * from the fixture in init and closes it in cleanup. Tests that need real geometry, pixels or
 * focus show the main window themselves and wait until it is exposed or active. All positions are
 * measured in the central widget's coordinates, so the menu bar's height never enters the expected
 * rectangles.
 */
#include "app/text_editor.h"
#include "support/editor_fixture.h"
#include "support/text_position_testing.h"
#include "text/view/text_area.h"

#include <QFontInfo>
#include <QFrame>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QScrollBar>
#include <QTest>
#include <QWindow>

#include <memory>

// The editor right after construction, and its layout at any window size.
class TextEditorStateTest : public QObject, private EditorFixture
{
    Q_OBJECT

private:
    // The central widget's size, which is the area below the menu bar that every layout check
    // measures against.
    QSize inner_size() const { return main_window->centralWidget()->size(); }

    // Resizes the window so that the area below the menu bar gets the given size.
    void resize_inner_area(QSize size)
    {
        // The difference between the window and its central widget is whatever the main window
        // adds around it, such as the menu bar. Adding it makes the central widget land on exactly
        // the target size: a 1000x705 window around a 1000x680 inner area asks for 640x425 to get
        // 640x400.
        main_window->resize(size + (main_window->size() - inner_size()));
        // A shown window's resize is applied by the window system later, so this polls until the
        // size matches or times out.
        QTRY_COMPARE(inner_size(), size);
    }

    QRect in_inner_area(const QWidget *widget) const
    {
        // Maps the widget's origin through all its nested parents into central-widget coordinates,
        // so frames at different depths compare in one system.
        return {widget->mapTo(main_window->centralWidget(), QPoint(0, 0)), widget->size()};
    }

private Q_SLOTS:
    void init()
    {
        // Hidden at start; only the tests that need a mapped window show it.
        QVERIFY(open_editor(Shown::hidden));
    }

    void cleanup() { close_editor(); }

    void fields_hold_their_starting_values()
    {
        QCOMPARE(editor->main_window, main_window.get());
        QCOMPARE(editor->bg_window, QStringLiteral("#f2f2f2"));
        QCOMPARE(editor->bg_editor, QStringLiteral("#ffffff"));
        QCOMPARE(editor->border_color, QStringLiteral("#d0d0d0"));
        QCOMPARE(editor->fg_text, QStringLiteral("#000000"));
        QCOMPARE(editor->highlight_bg, QStringLiteral("#cde8ff"));
        QCOMPARE(editor->current_font_family, QStringLiteral("新宋体"));
        QCOMPARE(editor->current_font_size, 18);
        // No search has run yet: there are no matches, the index -1 means no current match, and
        // the find window and its entry do not exist yet.
        QVERIFY(editor->find_state().matches.isEmpty());
        QCOMPARE(editor->find_state().current_index, -1);
        QVERIFY(editor->find_state().search_term.isEmpty());
        QVERIFY(!editor->find_window().window());
        QVERIFY(!editor->find_window().entry());

        QCOMPARE(main_window->windowTitle(), QStringLiteral("文本编辑器"));
        QCOMPARE(editor->text_area->buffer().whole_text(), QStringLiteral("\n"));
        QCOMPARE(editor->text_area->cursor_position(), (TextPosition{1, 0}));
        QVERIFY(!editor->text_area->has_selection());
    }

    void fonts_data()
    {
        QTest::addColumn<bool>("menu");
        QTest::addColumn<int>("point_size");
        // The editing font is 18 point and the menu font 12 point; both rows share the family and
        // the plain style checks below.
        QTest::newRow("custom_font") << false << 18;
        QTest::newRow("menu_font") << true << 12;
    }

    void fonts()
    {
        QFETCH(bool, menu);
        QFETCH(int, point_size);
        const QFont font = menu ? editor->menu_font : editor->custom_font;
        QCOMPARE(font.family(), QStringLiteral("新宋体"));
        QCOMPARE(font.pointSize(), point_size);
        QCOMPARE(font.weight(), QFont::Normal);
        QCOMPARE(font.style(), QFont::StyleNormal);
        QVERIFY(!font.underline());
        QVERIFY(!font.strikeOut());
#if defined(Q_OS_LINUX)
        // 新宋体 is a Windows font; a Song face with Chinese glyphs stands in.
        QCOMPARE(QFontInfo(font).family(), QStringLiteral("Noto Serif CJK SC"));
#endif
    }

    void widgets_use_the_fonts()
    {
        // Compares against the editor's own QFont objects, so the widgets carry exactly those
        // fonts, not just the same family name.
        QCOMPARE(editor->text_area->font(), editor->custom_font);
        QCOMPARE(editor->menu_bar->font(), editor->menu_font);
#if defined(Q_OS_LINUX)
        // QFontInfo reports the face the system actually resolved, which on Linux is the
        // substitute rather than the requested family.
        QCOMPARE(QFontInfo(editor->text_area->font()).family(),
                 QStringLiteral("Noto Serif CJK SC"));
        QCOMPARE(QFontInfo(editor->menu_bar->font()).family(), QStringLiteral("Noto Serif CJK SC"));
#endif
    }

    void layout_at_any_size_data()
    {
        QTest::addColumn<QSize>("size");
        // A default QSize is invalid and marks the row that keeps the window's starting size,
        // taken below as 1000x680.
        QTest::newRow("starting size") << QSize();
        QTest::newRow("larger") << QSize(1200, 900);
        QTest::newRow("smaller") << QSize(640, 400);
        QTest::newRow("odd sizes") << QSize(777, 333);
    }

    // The strip, margins and border keep their widths; frame takes the rest.
    void layout_at_any_size()
    {
        QFETCH(QSize, size);
        main_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(main_window.get()));
        if (size.isValid())
            resize_inner_area(size);
        else
            size = QSize(1000, 680);
        QCOMPARE(inner_size(), size);

        // The nesting at 1000x680 is as follows. A 4-pixel strip sits on top and the outer frame
        // fills the rest. The border lies 6 pixels in from each side and from the strip, so it
        // spans x 6..993 and y 10..673, and its height is size minus 16, which is 4 + 6 + 6. The
        // frame lies one pixel inside the border on every side, spanning x 7..992 and y 11..672.
        QCOMPARE(in_inner_area(editor->top_padding), QRect(0, 0, size.width(), 4));
        QCOMPARE(in_inner_area(editor->outer_frame), QRect(0, 4, size.width(), size.height() - 4));
        QCOMPARE(in_inner_area(editor->inner_frame_border),
                 QRect(6, 10, size.width() - 12, size.height() - 16));
        const QRect frame(7, 11, size.width() - 14, size.height() - 18);
        QCOMPARE(in_inner_area(editor->frame), frame);

        // The scroll bar hugs the frame's right edge at its size-hint width and full height; the
        // text area takes the rest of the frame to its left.
        const QRect scrollbar = in_inner_area(editor->scrollbar);
        QCOMPARE(scrollbar.right(), frame.right());
        QCOMPARE(scrollbar.top(), frame.top());
        QCOMPARE(scrollbar.height(), frame.height());
        QCOMPARE(scrollbar.width(), editor->scrollbar->sizeHint().width());
        QCOMPARE(in_inner_area(editor->text_area),
                 QRect(frame.topLeft(), QSize(frame.width() - scrollbar.width(), frame.height())));
    }

    // The window sets no minimum size of its own: it takes any size the user drags it to,
    // down to nothing, and its layout squeezes the editing area in.
    void window_takes_sizes_below_its_layout_minimum_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("below the layout's 96 x 114") << QSize(95, 113);
        QTest::newRow("narrow and tall") << QSize(20, 500);
        QTest::newRow("wide and flat") << QSize(800, 10);
        QTest::newRow("one pixel") << QSize(1, 1);
    }

    void window_takes_sizes_below_its_layout_minimum()
    {
        QFETCH(QSize, size);
        main_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(main_window.get()));
        // A zero minimum on both the widget and its native window leaves the window manager
        // nothing to clamp a drag against.
        QCOMPARE(main_window->minimumSize(), QSize(0, 0));
        main_window->resize(size);
        // Polled, because a resize takes effect only once the window system applies it.
        QTRY_COMPARE(main_window->size(), size);
        QCOMPARE(main_window->windowHandle()->minimumSize(), QSize(0, 0));
    }

    // What the window draws: the grey strip and margins, the one-pixel line, white inside.
    void colours_as_drawn()
    {
        main_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(main_window.get()));
        // Paints the central widget at its starting 1000x680 into an image, so each sample is in
        // the same coordinates as the layout test.
        const QImage image = main_window->centralWidget()->grab().toImage();
        const QColor grey(0xf2, 0xf2, 0xf2), line(0xd0, 0xd0, 0xd0), white(Qt::white);
        // Samples at 1000x680 cover several regions. Grey is sampled in the strip and margin (y 0
        // and 9), in the side margins (x 5 and 994) and below the border (y 674). The line is
        // sampled on each of its four sides and at two corners. White is sampled at the first
        // inner pixel (7, 11), along the inner top and bottom edges, and in the middle, which
        // stays clear of the scroll bar.
        const struct
        {
            QPoint at;
            QColor colour;
        } samples[] = {
            {{500, 0}, grey},   {{500, 9}, grey},  {{5, 300}, grey},    {{994, 300}, grey},
            {{500, 674}, grey}, {{500, 10}, line}, {{6, 300}, line},    {{993, 300}, line},
            {{500, 673}, line}, {{6, 10}, line},   {{993, 673}, line},  {{7, 11}, white},
            {{500, 11}, white}, {{7, 672}, white}, {{500, 300}, white},
        };
        for (const auto &sample : samples) {
            QCOMPARE(image.pixelColor(sample.at), sample.colour);
        }
    }

    void text_area_has_no_frame_and_no_scrollbars_of_its_own()
    {
        // The text area draws no frame or scroll bars of its own; the single vertical
        // editor->scrollbar is the one the user sees.
        QCOMPARE(editor->text_area->frameShape(), QFrame::NoFrame);
        QCOMPARE(editor->text_area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(editor->text_area->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(editor->scrollbar->orientation(), Qt::Vertical);
    }

    void scrollbar_and_view_move_together()
    {
        // The text area's own vertical bar still exists and tracks the view while hidden, so
        // driving it stands in for the view scrolling.
        QScrollBar *view = editor->text_area->verticalScrollBar();
        view->setRange(0, 500);
        view->setPageStep(40);
        view->setValue(120);
        // Range, page step and value are all mirrored onto the visible bar.
        QCOMPARE(editor->scrollbar->minimum(), 0);
        QCOMPARE(editor->scrollbar->maximum(), 500);
        QCOMPARE(editor->scrollbar->pageStep(), 40);
        QCOMPARE(editor->scrollbar->value(), 120);

        // The link runs the other way too: moving the visible bar scrolls the view.
        editor->scrollbar->setValue(300);
        QCOMPARE(view->value(), 300);
        // One page step: 300 + 40 = 340.
        editor->scrollbar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        QCOMPARE(view->value(), 340);

        // The range shrinks below the position: both end at the new end.
        view->setRange(0, 100);
        // QAbstractSlider clamps the value into the new range, so 340 becomes 100, and the visible
        // bar picks up both the new maximum and the clamped value.
        QCOMPARE(view->value(), 100);
        QCOMPARE(editor->scrollbar->maximum(), 100);
        QCOMPARE(editor->scrollbar->value(), 100);
    }

    void long_text_scrolls_with_the_scrollbar()
    {
        main_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(main_window.get()));
        QString text;
        // 500 lines are far taller than the frame, so the scroll range must become positive.
        for (int line = 0; line < 500; ++line)
            text += QStringLiteral("line %1\n").arg(line);
        editor->text_area->set_text(text);
        // The document is laid out after events are processed, so the range is polled.
        QTRY_VERIFY(editor->scrollbar->maximum() > 0);
        QCOMPARE(editor->scrollbar->value(), 0);

        // Ctrl+End moves the cursor to the end, the view scrolls to keep it visible, and the
        // visible bar follows it to its maximum.
        QTest::keyClick(editor->text_area, Qt::Key_End, Qt::ControlModifier);
        QTRY_COMPARE(editor->scrollbar->value(), editor->scrollbar->maximum());
    }

    void editing_area_has_the_focus_at_start()
    {
        main_window->show();
        // Waiting for activation, not just exposure, because focus is assigned only to an active
        // window.
        QVERIFY(QTest::qWaitForWindowActive(main_window.get()));
        QCOMPARE(QApplication::focusWidget(), editor->text_area);
        // Tab is typed, not taken for moving the focus on.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // The tab lands before the buffer's trailing line feed, and the focus stays in the text
        // area.
        QCOMPARE(editor->text_area->buffer().whole_text(), QStringLiteral("\t\n"));
        QVERIFY(editor->text_area->hasFocus());
    }
};

QTEST_MAIN(TextEditorStateTest)
#include "text_editor_state_test.moc"
