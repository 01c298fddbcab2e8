#include "support/main_window_view.h"

namespace {

// Columns of ink closer than this belong to one menu title: the glyphs of a title stand a
// few pixels apart, the titles themselves much further.
constexpr int title_gap = 10;
// How far below the menu bar the drop-down is looked for.
constexpr int drop_down_probe = 12;

int floor_half(int value)
{
    return value >= 0 ? value / 2 : -((-value + 1) / 2);
}

// The centres of the groups of dark columns in the rows [0, height) of an image.
QList<int> ink_group_centres(const QImage &image, int height)
{
    QList<int> centres;
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x) {
        bool ink = false;
        for (int y = 0; y < height && !ink; ++y)
            ink = qGray(image.pixel(x, y)) < 128;
        if (!ink)
            continue;
        if (first >= 0 && x - last > title_gap) {
            centres.append((first + last) / 2);
            first = -1;
        }
        if (first < 0)
            first = x;
        last = x;
    }
    if (first >= 0)
        centres.append((first + last) / 2);
    return centres;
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
            title_centres = ink_group_centres(shot, bar_height);
            return !title_centres.isEmpty();
        },
        timeout_ms, 100);
    return drawn || fail(QStringLiteral("the main window shows no menu bar"));
}

QRect MainWindowView::area_below_menu_bar()
{
    const QRect client = session.window_geometry(window);
    return client.adjusted(0, bar_height, 0, 0);
}

bool MainWindowView::choose(int title, int item, int timeout_ms)
{
    if (title < 0 || title >= title_centres.size())
        return fail(
            QStringLiteral("no menu title %1 among %2").arg(title).arg(title_centres.size()));
    const QPoint on_title(title_centres[title], bar_height / 2);
    if (!session.click(window, on_title))
        return fail(QString::fromUtf8(session.last_error()));
    const QPoint below = session.window_geometry(window).topLeft() +
                         QPoint(on_title.x(), bar_height + drop_down_probe);
    const bool dropped = XSession::wait_until(
        [&] { return same_colour(session.grab_screen().pixel(below), "#f0f0f0"); }, timeout_ms,
        100);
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

QPoint centred_corner(const QRect &area, const QSize &child)
{
    return {area.x() + floor_half(area.width()) - floor_half(child.width()),
            area.y() + floor_half(area.height()) - floor_half(child.height())};
}
