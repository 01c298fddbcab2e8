#include "support/main_window_view.h"

namespace {

// Columns of ink closer than this belong to one menu title: the glyphs of a title stand a
// few pixels apart, the titles themselves much further.
constexpr int title_gap = 10;
// Where the drop-down is looked for: rows below the menu bar under the title, mostly in
// the menu's grey once it shows (its item texts take up the rest).
constexpr int drop_down_top = 4;
constexpr int drop_down_rows = 12;
// "文件", "编辑" and "字体".
constexpr int menu_titles = 3;

int floor_half(int value)
{
    return value >= 0 ? value / 2 : -((-value + 1) / 2);
}

// The spans of the groups of dark columns in the rows [0, height) of an image.
QList<QPair<int, int>> ink_groups(const QImage &image, int height)
{
    QList<QPair<int, int>> groups;
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x) {
        bool ink = false;
        for (int y = 0; y < height && !ink; ++y)
            ink = qGray(image.pixel(x, y)) < 128;
        if (!ink)
            continue;
        if (first >= 0 && x - last > title_gap) {
            groups.append({first, last});
            first = -1;
        }
        if (first < 0)
            first = x;
        last = x;
    }
    if (first >= 0)
        groups.append({first, last});
    return groups;
}

}  // namespace

bool MainWindowView::fail(const QString &message)
{
    error_text = message.toUtf8();
    return false;
}

bool MainWindowView::wait_until_drawn(int timeout_ms)
{
    const bool drawn = XSession::wait_until(
        [&] {
            shot = session.grab_window(window);
            if (shot.isNull())
                return false;
            // The menu bar ends where the window's own grey starts, at its right edge.
            bar_height = 0;
            while (bar_height < shot.height() &&
                   !same_colour(shot.pixel(shot.width() - 1, bar_height), "#f2f2f2"))
                ++bar_height;
            if (bar_height == 0 || bar_height == shot.height())
                return false;
            titles = ink_groups(shot, bar_height);
            return titles.size() == menu_titles;
        },
        timeout_ms, 100);
    return drawn ||
           fail(
               QStringLiteral("the main window shows no menu bar with %1 titles").arg(menu_titles));
}

QRect MainWindowView::area_below_menu_bar()
{
    const QRect client = session.window_geometry(window);
    return client.adjusted(0, bar_height, 0, 0);
}

bool MainWindowView::choose(int title, int item, int timeout_ms)
{
    if (title < 0 || title >= titles.size())
        return fail(QStringLiteral("no menu title %1 among %2").arg(title).arg(titles.size()));
    const auto [left, right] = titles[title];
    if (!session.click(window, {(left + right) / 2, bar_height / 2}))
        return fail(QString::fromUtf8(session.last_error()));
    const QRect below(session.window_geometry(window).topLeft() +
                          QPoint(left, bar_height + drop_down_top),
                      QSize(right - left + 1, drop_down_rows));
    const bool dropped = XSession::wait_until(
        [&] {
            const QImage screen = session.grab_screen();
            int grey = 0;
            for (int y = below.top(); y <= below.bottom(); ++y) {
                for (int x = below.left(); x <= below.right(); ++x)
                    grey += same_colour(screen.pixel(x, y), "#f0f0f0");
            }
            return 2 * grey > below.width() * below.height();
        },
        timeout_ms, 100);
    if (!dropped)
        return fail(QStringLiteral("menu %1 did not drop down").arg(title));
    // With the drop-down opened by the pointer no item is active: the first Down makes the
    // first item active.
    for (int i = 0; i <= item; ++i) {
        if (!session.key(QStringLiteral("Down")))
            return fail(QString::fromUtf8(session.last_error()));
    }
    return session.key(QStringLiteral("Return")) || fail(QString::fromUtf8(session.last_error()));
}

QRect settled_geometry(XSession &session, const QString &window, int timeout_ms)
{
    QRect geometry;
    const bool settled = XSession::wait_until(
        [&] {
            const QRect previous = geometry;
            geometry = session.window_geometry(window);
            return !geometry.isEmpty() && geometry == previous;
        },
        timeout_ms, 100);
    return settled ? geometry : QRect();
}

QPoint centred_corner(const QRect &area, const QSize &child)
{
    return {area.x() + floor_half(area.width()) - floor_half(child.width()),
            area.y() + floor_half(area.height()) - floor_half(child.height())};
}

QByteArray start_editor_view(XSession &session, QString &main_window,
                             std::unique_ptr<MainWindowView> &view, int timeout_ms)
{
    if (!session.start(XSession::with_window_manager) || !session.start_editor())
        return session.last_error();
    main_window = session.wait_for_window(QStringLiteral("^文本编辑器$"), timeout_ms);
    // Keys typed before the window manager has handed over the keyboard would be lost.
    if (main_window.isEmpty() || !session.activate(main_window))
        return session.last_error();
    view = std::make_unique<MainWindowView>(session, main_window);
    if (!view->wait_until_drawn(timeout_ms))
        return view->last_error();
    return {};
}
