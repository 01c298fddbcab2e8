#include "support/colour_bounds.h"
#include "support/main_window_view.h"
#include "support/x_session.h"

#include <QTest>

#include <memory>

// The find window on a real screen: where it opens, its size and colour, and the
// highlight of the current match as "查找" and "下一个" move it, all driven through the
// pointer and the keyboard.
class FindE2eTest : public QObject
{
    Q_OBJECT

private:
    static constexpr int wait_ms = 30000;
    static constexpr QSize find_size{400, 140};
    // Around a window's inside, room for the window manager's frame.
    static constexpr int frame_allowance = 40;

    std::unique_ptr<XSession> session;
    std::unique_ptr<MainWindowView> view;
    QString main_window;

    // "编辑" → "查找", then the new window (the windows already open share its title).
    QString open_find_window()
    {
        const QString title = QStringLiteral("^查找$");
        const QStringList before = session->find_windows(title);
        if (!view->choose(1, 1, wait_ms))
            return {};
        QString opened;
        XSession::wait_until(
            [&] {
                for (const QString &window : session->find_windows(title)) {
                    if (!before.contains(window))
                        opened = window;
                }
                return !opened.isEmpty();
            },
            wait_ms, 100);
        return opened;
    }

    // The inside of a window once the given colour shows in it.
    QImage window_showing(const QString &window, const char *colour)
    {
        QImage image;
        XSession::wait_until(
            [&] {
                image = session->grab_window(window);
                return !colour_bounds(image, image.rect(), colour).isEmpty();
            },
            wait_ms, 100);
        return image;
    }

    // Where the highlight of the current match stands on the screen, outside the find
    // window; an empty rectangle when nothing shows it.
    QRect highlight_on_screen(const QString &find_window)
    {
        const QRect find_frame =
            session->window_geometry(find_window)
                .adjusted(-frame_allowance, -frame_allowance, frame_allowance, frame_allowance);
        return colour_bounds(session->grab_screen(), view->area_below_menu_bar(), "#cde8ff",
                             find_frame);
    }

    // Two views of one highlight: the caret, which blinks at the start of the current match,
    // covers a column at its edge now and then.
    static bool same_place(const QRect &a, const QRect &b)
    {
        return a.top() == b.top() && a.bottom() == b.bottom() && qAbs(a.left() - b.left()) <= 1 &&
               qAbs(a.right() - b.right()) <= 1;
    }

    // The centre of the rightmost button in the find window, "下一个": the buttons stand in
    // one row with the blue "查找" among them, separated by the window's grey.
    QPoint next_button_centre(const QImage &image)
    {
        const QRect blue = colour_bounds(image, image.rect(), "#0078d7");
        if (blue.isEmpty())
            return {};
        int right = -1;
        for (int x = image.width() - 1; x > blue.right() && right < 0; --x) {
            if (!same_colour(image.pixel(x, blue.top()), "#f2f2f2"))
                right = x;
        }
        if (right < 0)
            return {};
        int left = right;
        while (left > blue.right() && !same_colour(image.pixel(left - 1, blue.top()), "#f2f2f2"))
            --left;
        return {(left + right) / 2, blue.center().y()};
    }

    // The commonest colour in an area of a screenshot: the background behind its glyphs.
    static QRgb commonest_colour(const QImage &image, const QRect &area)
    {
        QHash<QRgb, int> counts;
        const QRect inside = area.intersected(image.rect());
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            for (int x = inside.left(); x <= inside.right(); ++x)
                ++counts[image.pixel(x, y) & 0xffffff];
        }
        QRgb best = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            if (it.value() > counts.value(best, -1))
                best = it.key();
        }
        return best;
    }

private Q_SLOTS:
    void init()
    {
        session = std::make_unique<XSession>();
        const QByteArray error = start_editor_view(*session, main_window, view, wait_ms);
        QVERIFY2(error.isEmpty(), error.constData());
    }

    void cleanup()
    {
        view.reset();
        session.reset();
    }

    void window_opens_centred_at_its_size_in_grey()
    {
        const QRect area = view->area_below_menu_bar();
        const QString find_window = open_find_window();
        QVERIFY2(!find_window.isEmpty(), "no find window");

        const QRect geometry = settled_geometry(*session, find_window, wait_ms);
        QCOMPARE(geometry.size(), find_size);

        // The rows stand at the top: the bottom of the window is its background alone.
        const QImage image = window_showing(find_window, "#0078d7");
        const int below_buttons = colour_bounds(image, image.rect(), "#0078d7").bottom() + 1;
        QVERIFY(below_buttons > 0);
        const QString stray =
            stray_pixel(image, QRect(0, below_buttons, image.width(), image.height()), "#f2f2f2");
        QVERIFY2(stray.isEmpty(), qPrintable(stray));
        const QString screenshot = qEnvironmentVariable("EDITOR_SCREENSHOT");
        if (!screenshot.isEmpty())
            QVERIFY(session->grab_screen().save(screenshot, "PNG"));

        // A second "查找" opens another window at the same place; the first stays open.
        const QString second = open_find_window();
        QVERIFY2(!second.isEmpty(), "no second find window");
        QCOMPARE(settled_geometry(*session, second, wait_ms), geometry);
        QCOMPARE(session->find_windows(QStringLiteral("^查找$")).size(), 2);

        // The inside of the window, not its frame, stands at the centred place.
        QCOMPARE(geometry.topLeft(), centred_corner(area, find_size));
    }

    void current_match_is_highlighted_and_stepped()
    {
        const QRect area = view->area_below_menu_bar();
        QVERIFY(session->click(main_window,
                               area.center() - session->window_geometry(main_window).topLeft()));
        QVERIFY(session->type_text(QStringLiteral("one needle two")));
        QVERIFY(session->key(QStringLiteral("Return")));
        QVERIFY(session->type_text(QStringLiteral("three needle")));

        const QString find_window = open_find_window();
        QVERIFY2(!find_window.isEmpty(), "no find window");
        // Typing waits until the window manager has given the find window the keyboard.
        QVERIFY2(session->activate(find_window), session->last_error());
        QVERIFY(session->type_text(QStringLiteral("needle")));
        QVERIFY(session->key(QStringLiteral("Return")));

        QRect first;
        QVERIFY2(XSession::wait_until(
                     [&] {
                         first = highlight_on_screen(find_window);
                         return !first.isEmpty();
                     },
                     wait_ms, 100),
                 "no #cde8ff highlight in the editing area after Return");
        // One word on the first line of the text, the other match not highlighted.
        QVERIFY(first.top() < area.top() + 60);
        QVERIFY(first.width() > 20 && first.width() < 200);
        QVERIFY(first.height() > 10 && first.height() < 60);

        const QPoint next = next_button_centre(window_showing(find_window, "#0078d7"));
        QVERIFY2(!next.isNull(), "no button right of \"查找\"");
        QRect second;
        QVERIFY(session->click(find_window, next));
        XSession::wait_until(
            [&] {
                second = highlight_on_screen(find_window);
                return second.top() > first.bottom();
            },
            wait_ms, 100);
        // The same word on the line below.
        QVERIFY2(second.top() > first.bottom(), "the highlight did not move on \"下一个\"");
        QCOMPARE(second.height(), first.height());
        QVERIFY(qAbs(second.width() - first.width()) <= 3);

        // Past the last match the highlight wraps round to the first.
        QVERIFY(session->click(find_window, next));
        QRect third;
        XSession::wait_until(
            [&] {
                third = highlight_on_screen(find_window);
                return same_place(third, first);
            },
            wait_ms, 100);
        QVERIFY2(same_place(third, first), "the highlight did not wrap round to the first match");
    }

    // "全选" selects the line holding the current match: the match still shows, in a
    // colour of its own between the selection's and the highlight's, and the selected text
    // becomes the X11 primary selection like any other selection.
    void select_all_keeps_the_match_visible_and_sets_the_primary_selection()
    {
        const QRect area = view->area_below_menu_bar();
        QVERIFY(session->click(main_window,
                               area.center() - session->window_geometry(main_window).topLeft()));
        QVERIFY(session->type_text(QStringLiteral("  one needle two")));
        QVERIFY(session->key(QStringLiteral("Return")));
        QVERIFY(session->type_text(QStringLiteral("three")));

        const QString find_window = open_find_window();
        QVERIFY2(!find_window.isEmpty(), "no find window");
        QVERIFY2(session->activate(find_window), session->last_error());
        QVERIFY(session->type_text(QStringLiteral("needle")));
        QVERIFY(session->key(QStringLiteral("Return")));
        QRect match;
        QVERIFY2(XSession::wait_until(
                     [&] {
                         match = highlight_on_screen(find_window);
                         return !match.isEmpty();
                     },
                     wait_ms, 100),
                 "no highlight after Return");

        QVERIFY2(session->activate(main_window), session->last_error());
        QVERIFY2(view->choose(1, 0, wait_ms), view->last_error());
        // "one " left of the match is selected once its colour is no longer white.
        const QRect before_match(match.left() - match.width() / 2, match.top(), match.width() / 3,
                                 match.height());
        QImage screen;
        QVERIFY2(XSession::wait_until(
                     [&] {
                         screen = session->grab_screen();
                         return !same_colour(commonest_colour(screen, before_match), "#ffffff");
                     },
                     wait_ms, 100),
                 "nothing selected after 全选");
        const QRgb selected = commonest_colour(screen, before_match);
        const QRgb shown_match = commonest_colour(screen, match);
        const QRgb highlight = QColor(QStringLiteral("#cde8ff")).rgb() & 0xffffff;
        QVERIFY2(shown_match != selected && shown_match != highlight &&
                     !same_colour(shown_match, "#ffffff"),
                 qPrintable(QStringLiteral("match %1, selection %2")
                                .arg(colour_name(shown_match), colour_name(selected))));
        const auto between = [](int value, int a, int b) {
            return value >= qMin(a, b) && value <= qMax(a, b);
        };
        QVERIFY(between(qRed(shown_match), qRed(selected), qRed(highlight)) &&
                between(qGreen(shown_match), qGreen(selected), qGreen(highlight)) &&
                between(qBlue(shown_match), qBlue(selected), qBlue(highlight)));
        const QString screenshot = qEnvironmentVariable("EDITOR_SCREENSHOT");
        if (!screenshot.isEmpty())
            QVERIFY(screen.save(screenshot, "PNG"));

        QByteArray primary;
        QVERIFY(session->run_tool(
            QStringLiteral("xclip"),
            {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("primary")},
            &primary));
        QCOMPARE(QString::fromUtf8(primary), QStringLiteral("one needle two\nthree"));
    }
};

QTEST_GUILESS_MAIN(FindE2eTest)
#include "find_e2e_test.moc"
