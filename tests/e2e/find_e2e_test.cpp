#include "support/x_session.h"

#include <QRegularExpression>
#include <QTest>

#include <memory>

namespace {

// The centred placement of a w x h window over a rectangle (floor division).
QPoint centred_over(const QRect &over, QSize size)
{
    const auto floor_half = [](int v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); };
    return {over.x() + floor_half(over.width()) - floor_half(size.width()),
            over.y() + floor_half(over.height()) - floor_half(size.height())};
}

int count_colour(const QImage &image, const char *hex)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += same_colour(image.pixel(x, y), hex);
    }
    return count;
}

}  // namespace

// The find window as a user meets it under a real window manager: where it opens, how
// large it is, and how the current match shows in the editing area.
class FindE2eTest : public QObject
{
    Q_OBJECT

private:
    static constexpr int inner_height = 680;
    static constexpr int wait_ms = 30000;

    std::unique_ptr<XSession> session;
    QString window;

    // The main window's image once its bordered editing area shows.
    QImage settled_window_image()
    {
        QImage image;
        XSession::wait_until(
            [&] {
                image = session->grab_window(window);
                return image.height() > inner_height &&
                       same_colour(image.pixel(6, image.height() - 7), "#d0d0d0");
            },
            wait_ms, 100);
        return image;
    }

    // The main window's area below its menu bar, in screen coordinates.
    QRect main_area()
    {
        const QImage image = settled_window_image();
        const QRect geometry = session->window_geometry(window);
        const int menu_bar = image.height() - inner_height;
        return {geometry.x(), geometry.y() + menu_bar, geometry.width(), inner_height};
    }

    // "编辑" then "查找", through the menu bar; returns the new find window's id.
    QString open_find_window()
    {
        const QImage image = settled_window_image();
        const int menu_bar = image.height() - inner_height;
        const int before = session->find_windows(QStringLiteral("^查找$")).size();
        // Open "文件", move right to "编辑" and choose its last item, "查找".
        if (!session->click(window, {20, menu_bar / 2}) || !session->key(QStringLiteral("Right")) ||
            !session->key(QStringLiteral("Up")) || !session->key(QStringLiteral("Return")))
            return {};
        QStringList found;
        XSession::wait_until(
            [&] {
                found = session->find_windows(QStringLiteral("^查找$"));
                return found.size() > before;
            },
            wait_ms, 100);
        return found.size() > before ? found.last() : QString();
    }

    // The window manager's frame around a window: left, right, top, bottom.
    QList<int> frame_extents(const QString &id)
    {
        QByteArray output;
        XSession::wait_until(
            [&] {
                output.clear();
                session->run_tool(QStringLiteral("xprop"),
                                  {QStringLiteral("-id"), id, QStringLiteral("_NET_FRAME_EXTENTS")},
                                  &output);
                return output.contains('=');
            },
            wait_ms, 100);
        QList<int> extents;
        const QRegularExpression number(QStringLiteral("(\\d+)"));
        const QString values = QString::fromLatin1(output).section(QLatin1Char('='), 1);
        for (const QRegularExpressionMatch &match : number.globalMatch(values))
            extents << match.captured(1).toInt();
        return extents;
    }

private Q_SLOTS:
    void init()
    {
        session = std::make_unique<XSession>();
        QVERIFY2(session->start(XSession::with_window_manager), session->last_error());
        QVERIFY2(session->start_editor(), session->last_error());
        window = session->wait_for_window(QStringLiteral("^文本编辑器$"), wait_ms);
        QVERIFY2(!window.isEmpty(), session->last_error());
    }

    void cleanup() { session.reset(); }

    void opens_400_by_140_centred_over_the_main_window()
    {
        const QRect over = main_area();
        const QString find = open_find_window();
        QVERIFY2(!find.isEmpty(), "no find window");
        const QList<int> frame = frame_extents(find);
        QCOMPARE(frame.size(), 4);

        // The window manager's frame stands where the placement puts the window.
        const QPoint frame_corner = centred_over(over, QSize(400, 140));
        const QPoint frame_offset(frame[0], frame[2]);
        QRect inside;
        XSession::wait_until(
            [&] {
                inside = session->window_geometry(find);
                return inside.size() == QSize(400, 140) &&
                       inside.topLeft() - frame_offset == frame_corner;
            },
            wait_ms, 100);
        QCOMPARE(inside.size(), QSize(400, 140));
        QCOMPARE(inside.topLeft() - frame_offset, frame_corner);

        QImage image;
        XSession::wait_until(
            [&] {
                image = session->grab_window(find);
                return image.size() == inside.size() &&
                       same_colour(image.pixel(2, 137), "#f2f2f2") &&
                       count_colour(image, "#0078d7") > 200;
            },
            wait_ms, 100);
        QCOMPARE(colour_name(image.pixel(2, 137)), QStringLiteral("#f2f2f2"));
        QVERIFY2(count_colour(image, "#0078d7") > 200, "no primary button");

        // A second window opens at the same place over the first.
        const QString second = open_find_window();
        QVERIFY2(!second.isEmpty(), "no second find window");
        QVERIFY(second != find);
        XSession::wait_until([&] { return session->window_geometry(second) == inside; }, wait_ms,
                             100);
        QCOMPARE(session->window_geometry(second), inside);
        QCOMPARE(session->find_windows(QStringLiteral("^查找$")).size(), 2);
    }

    void the_current_match_shows_in_the_highlight_colour()
    {
        const QRect over = main_area();
        const QImage empty = settled_window_image();
        const int menu_bar = empty.height() - inner_height;
        QCOMPARE(count_colour(empty, "#cde8ff"), 0);
        QVERIFY(session->click(window, {400, menu_bar + 300}));
        QVERIFY(session->type_text(QStringLiteral("alpha beta gamma beta")));

        const QString find = open_find_window();
        QVERIFY2(!find.isEmpty(), "no find window");
        QVERIFY(session->activate(find));
        QVERIFY(session->type_text(QStringLiteral("beta")));
        QVERIFY(session->key(QStringLiteral("Return")));

        // Highlight at the start of the text, left of where the find window stands.
        const QRect text_start(8, menu_bar + 12, over.width() / 2 - 210, 40);
        int highlighted = 0;
        XSession::wait_until(
            [&] {
                highlighted =
                    count_colour(session->grab_window(window).copy(text_start), "#cde8ff");
                return highlighted > 100;
            },
            wait_ms, 100);
        QVERIFY2(highlighted > 100, "no highlight in #cde8ff");
        // The find window stays open over the main window.
        QCOMPARE(session->find_windows(QStringLiteral("^查找$")), QStringList{find});

        const QString screenshot = qEnvironmentVariable("EDITOR_SCREENSHOT");
        if (!screenshot.isEmpty())
            QVERIFY(session->grab_screen().save(screenshot, "PNG"));
    }
};

QTEST_MAIN(FindE2eTest)
#include "find_e2e_test.moc"
