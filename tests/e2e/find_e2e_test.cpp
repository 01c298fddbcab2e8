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

    // "编辑" → "查找", then the new window.
    QString open_find_window()
    {
        if (!view->choose(1, 1, wait_ms))
            return {};
        return session->wait_for_window(QStringLiteral("^查找$"), wait_ms);
    }

    // The inside of a window once the given colour shows in it.
    QImage window_showing(const QString &window, const char *colour)
    {
        QImage image;
        XSession::wait_until(
            [&] {
                image = session->grab_window(window);
                return !bounds_of(image, image.rect(), colour).isEmpty();
            },
            wait_ms, 100);
        return image;
    }

    // The smallest rectangle around the pixels of one colour inside an area.
    static QRect bounds_of(const QImage &image, const QRect &area, const char *colour,
                           const QRect &skip = {})
    {
        QRect bounds;
        const QRect inside = area.intersected(image.rect());
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            for (int x = inside.left(); x <= inside.right(); ++x) {
                if (!skip.contains(x, y) && same_colour(image.pixel(x, y), colour))
                    bounds |= QRect(x, y, 1, 1);
            }
        }
        return bounds;
    }

    // Where the highlight of the current match stands on the screen, outside the find
    // window; an empty rectangle when nothing shows it.
    QRect highlight_on_screen(const QString &find_window)
    {
        const QRect find_frame =
            session->window_geometry(find_window)
                .adjusted(-frame_allowance, -frame_allowance, frame_allowance, frame_allowance);
        return bounds_of(session->grab_screen(), view->area_below_menu_bar(), "#cde8ff",
                         find_frame);
    }

    // The centre of the rightmost button in the find window, "下一个": the buttons stand in
    // one row with the blue "查找" among them, separated by the window's grey.
    QPoint next_button_centre(const QImage &image)
    {
        const QRect blue = bounds_of(image, image.rect(), "#0078d7");
        if (blue.isEmpty())
            return {};
        int right = -1;
        for (int x = image.width() - 1; x > blue.right() && right < 0; --x) {
            if (!same_colour(image.pixel(x, blue.top()), "#f2f2f2"))
                right = x;
        }
        int left = right;
        while (left > blue.right() && !same_colour(image.pixel(left - 1, blue.top()), "#f2f2f2"))
            --left;
        if (right < 0)
            return {};
        return {(left + right) / 2, blue.center().y()};
    }

private Q_SLOTS:
    void init()
    {
        session = std::make_unique<XSession>();
        QVERIFY2(session->start(XSession::with_window_manager), session->last_error());
        QVERIFY2(session->start_editor(), session->last_error());
        main_window = session->wait_for_window(QStringLiteral("^文本编辑器$"), wait_ms);
        QVERIFY2(!main_window.isEmpty(), session->last_error());
        view = std::make_unique<MainWindowView>(*session, main_window);
        QVERIFY2(view->wait_until_drawn(wait_ms), view->last_error());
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
        QVERIFY2(!find_window.isEmpty(), view->last_error());

        const QRect geometry = session->window_geometry(find_window);
        QCOMPARE(geometry.topLeft(), centred_corner(area, find_size));

        // The rows stand at the top: the bottom of the window is its background alone.
        const QImage image = window_showing(find_window, "#0078d7");
        const int button_bottom = bounds_of(image, image.rect(), "#0078d7").bottom();
        QVERIFY(button_bottom >= 0);
        for (int y = button_bottom + 6; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (!same_colour(image.pixel(x, y), "#f2f2f2"))
                    QFAIL(qPrintable(QStringLiteral("(%1, %2) is %3, not #f2f2f2")
                                         .arg(x)
                                         .arg(y)
                                         .arg(colour_name(image.pixel(x, y)))));
            }
        }
        const QString screenshot = qEnvironmentVariable("EDITOR_SCREENSHOT");
        if (!screenshot.isEmpty())
            QVERIFY(session->grab_screen().save(screenshot, "PNG"));
        QCOMPARE(geometry.size(), find_size);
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
        QVERIFY2(!find_window.isEmpty(), view->last_error());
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
        // One word on the first line of the text.
        QVERIFY(first.top() < area.top() + 60);
        QVERIFY(first.width() > 20 && first.width() < 200);
        QVERIFY(first.height() > 10 && first.height() < 60);

        const QPoint next = next_button_centre(window_showing(find_window, "#0078d7"));
        QVERIFY2(!next.isNull(), "no button right of \"查找\"");
        QRect second;
        QVERIFY(session->click(find_window, next));
        QVERIFY2(XSession::wait_until(
                     [&] {
                         second = highlight_on_screen(find_window);
                         return !second.isEmpty() && second != first;
                     },
                     wait_ms, 100),
                 "the highlight did not move on \"下一个\"");
        // The same word on the line below.
        QVERIFY(second.top() > first.bottom());
        QCOMPARE(second.height(), first.height());
        QVERIFY(qAbs(second.width() - first.width()) <= 3);

        // Past the last match the highlight wraps round to the first.
        QVERIFY(session->click(find_window, next));
        QVERIFY2(XSession::wait_until([&] { return highlight_on_screen(find_window) == first; },
                                      wait_ms, 100),
                 "the highlight did not wrap round to the first match");
    }
};

QTEST_GUILESS_MAIN(FindE2eTest)
#include "find_e2e_test.moc"
