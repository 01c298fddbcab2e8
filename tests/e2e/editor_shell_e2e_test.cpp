#include "support/x_session.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The editor as a user meets it: started in a real X server with a window manager,
// looked at through screenshots and driven through real pointer and key events.
class EditorShellE2eTest : public QObject
{
    Q_OBJECT

private:
    static constexpr int inner_width = 1000;
    static constexpr int inner_height = 680;
    static constexpr int wait_ms = 30000;

    std::unique_ptr<XSession> session;
    QString window;

    // The inside of the main window once it shows the bordered editing area.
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

    // The top of the area below the menu bar, in window coordinates.
    static int inner_top(const QImage &image) { return image.height() - inner_height; }

    // Pixels of black text; the blue caret, which blinks, is not counted.
    static int dark_pixels(const QImage &image, const QRect &rect)
    {
        int count = 0;
        const QRect area = rect.intersected(image.rect());
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                count += qMax(qRed(pixel), qMax(qGreen(pixel), qBlue(pixel))) < 128;
            }
        }
        return count;
    }

    // Opens a menu of the bar with the pointer and chooses its last item with the keys:
    // "退出" in "文件" (at x = 20), "查找" in "编辑" (at x = 72). The keys wait until the
    // menu shows: sent earlier, they would reach the main window instead.
    void choose_last_item(int menu_x)
    {
        const QImage image = settled_window_image();
        const int top = inner_top(image);
        QVERIFY(session->click(window, {menu_x, top / 2}));
        const QPoint below_entry =
            session->window_geometry(window).topLeft() + QPoint(menu_x, top + 20);
        QVERIFY2(
            XSession::wait_until(
                [&] { return same_colour(session->grab_screen().pixel(below_entry), "#f0f0f0"); },
                wait_ms, 100),
            "the menu did not open");
        QVERIFY(session->key(QStringLiteral("Up")));
        QVERIFY(session->key(QStringLiteral("Return")));
    }

    void choose_exit() { choose_last_item(20); }

    // Chooses "退出" and gives the question the keyboard. Under load a key can reach the
    // menu before it takes the keyboard; the menu is then closed and tried again.
    void open_exit_question()
    {
        QString question;
        for (int attempt = 0; attempt < 3 && question.isEmpty(); ++attempt) {
            choose_exit();
            if (QTest::currentTestFailed())
                return;
            question = session->wait_for_window(QStringLiteral("^退出$"), wait_ms / 3);
            if (question.isEmpty()) {
                session->key(QStringLiteral("Escape"));
                session->key(QStringLiteral("Escape"));
                session->activate(window);
            }
        }
        QVERIFY2(!question.isEmpty(), session->last_error());
        QVERIFY2(session->activate(question), session->last_error());
    }

private Q_SLOTS:
    void init()
    {
        session = std::make_unique<XSession>();
        QVERIFY2(session->start(XSession::with_window_manager), session->last_error());
        QVERIFY2(session->start_editor(), session->last_error());
        window = session->wait_for_window(QStringLiteral("^文本编辑器$"), wait_ms);
        QVERIFY2(!window.isEmpty(), session->last_error());
        // Keys typed before the window manager has handed over the keyboard would be lost.
        QVERIFY2(session->activate(window), session->last_error());
    }

    void cleanup() { session.reset(); }

    void border_lies_at_its_exact_distances()
    {
        const QImage image = settled_window_image();
        QCOMPARE(image.width(), inner_width);
        QVERIFY(image.height() > inner_height);
        const int top = inner_top(image);
        const int border_top = top + 10;
        const int border_bottom = image.height() - 7;
        const int border_left = 6;
        const int border_right = inner_width - 7;

        // The row above the area is the menu bar's, not the window's grey.
        QVERIFY(!same_colour(image.pixel(inner_width - 1, top - 1), "#f2f2f2"));
        for (int y = top; y < image.height(); ++y) {
            for (int x = 0; x < inner_width; ++x) {
                const bool on_border_box =
                    x >= border_left && x <= border_right && y >= border_top && y <= border_bottom;
                const bool on_line = on_border_box && (x == border_left || x == border_right ||
                                                       y == border_top || y == border_bottom);
                const char *expected = on_line ? "#d0d0d0" : "#f2f2f2";
                if (on_border_box && !on_line)
                    continue;
                if (!same_colour(image.pixel(x, y), expected)) {
                    QFAIL(qPrintable(
                        QStringLiteral("(%1, %2) is %3, not %4")
                            .arg(x)
                            .arg(y - top)
                            .arg(colour_name(image.pixel(x, y)), QString::fromLatin1(expected))));
                }
            }
        }
        // White inside the line, down the left edge and across the top of the text, but for
        // the caret, which stands in the text from the start (and blinks).
        const auto white_or_caret = [](QRgb pixel) {
            return colour_name(pixel) == QStringLiteral("#ffffff") || same_colour(pixel, "#0078d7");
        };
        for (int y = border_top + 1; y < border_bottom; ++y)
            QCOMPARE(colour_name(image.pixel(border_left + 1, y)), QStringLiteral("#ffffff"));
        for (int x = border_left + 1; x < border_right - 40; ++x) {
            const QRgb pixel = image.pixel(x, border_top + 1);
            QVERIFY2(x < border_left + 8 ? white_or_caret(pixel)
                                         : colour_name(pixel) == QStringLiteral("#ffffff"),
                     qPrintable(QStringLiteral("(%1) is %2").arg(x).arg(colour_name(pixel))));
        }
    }

    void typed_text_appears()
    {
        const QImage before = settled_window_image();
        const QRect text_top(8, inner_top(before) + 12, 600, 60);
        QCOMPARE(dark_pixels(before, text_top), 0);

        QVERIFY(session->click(window, {400, inner_top(before) + 300}));
        QVERIFY(session->type_text(QStringLiteral("Hello, 文本编辑器")));
        // Done once the text shows and two screenshots in a row agree on it.
        QImage after;
        int previous_count = -1;
        const bool drawn = XSession::wait_until(
            [&] {
                after = session->grab_window(window);
                const int count = dark_pixels(after, text_top);
                const bool settled = count > 100 && count == previous_count;
                previous_count = count;
                return settled;
            },
            wait_ms, 200);
        QVERIFY2(drawn, "no text appeared at the top of the editing area");

        // EDITOR_SCREENSHOT=path keeps this view of the editor (the README's picture).
        const QString screenshot = qEnvironmentVariable("EDITOR_SCREENSHOT");
        if (!screenshot.isEmpty())
            QVERIFY(after.save(screenshot, "PNG"));
    }

    // Nobody clicks into the text first: the caret is there from the start.
    void typing_at_once_lands_in_the_text()
    {
        // ASCII only: xdotool types other characters through keys that it maps for the moment,
        // and a program that reads the new key map late takes such a key for another.
        const QString typed = QStringLiteral("typed at once, no click");
        QVERIFY(session->type_text(typed));
        QVERIFY(session->key(QStringLiteral("ctrl+a")));
        QVERIFY(session->key(QStringLiteral("ctrl+c")));
        QCOMPARE(session->clipboard_text(wait_ms), typed);
    }

    // Another program's Windows line ends are pasted as line feeds; a CR alone stays.
    void pasted_windows_lines_become_line_feeds()
    {
        QTemporaryDir folder;
        QFile file(folder.filePath(QStringLiteral("lines.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("one\r\ntwo\rthree\r\n");
        file.close();
        QVERIFY(session->run_tool(QStringLiteral("xclip"),
                                  {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                   QStringLiteral("-i"), file.fileName()}));
        QVERIFY(session->key(QStringLiteral("ctrl+v")));
        QVERIFY(session->key(QStringLiteral("ctrl+a")));
        QVERIFY(session->key(QStringLiteral("ctrl+c")));
        // Until the editor's copy replaces the other program's text.
        QString copied;
        XSession::wait_until(
            [&] {
                copied = session->clipboard_text(wait_ms, QStringLiteral("three"));
                return !copied.contains(QStringLiteral("\r\n"));
            },
            wait_ms, 100);
        QCOMPARE(copied, QStringLiteral("one\ntwo\rthree\n"));
    }

    void right_click_posts_the_menu_at_the_pointer()
    {
        const QImage image = settled_window_image();
        const QPoint inside(500, inner_top(image) + 300);
        QVERIFY(session->click(window, inside, 3));
        const QPoint pointer = session->pointer_position();
        QCOMPARE(pointer, session->window_geometry(window).topLeft() + inside);

        QImage screen;
        const bool posted = XSession::wait_until(
            [&] {
                screen = session->grab_screen();
                return same_colour(screen.pixel(pointer + QPoint(3, 3)), "#f0f0f0");
            },
            wait_ms, 100);
        QVERIFY2(posted, "no menu at the pointer");
        // Its corner is at the pointer: the text area's white just above and left of it.
        QCOMPARE(colour_name(screen.pixel(pointer - QPoint(2, 2))), QStringLiteral("#ffffff"));
        QVERIFY(dark_pixels(screen, QRect(pointer, QSize(150, 120))) > 50);
    }

    // The run of rows of one colour through a point, along its column.
    static std::pair<int, int> band_around(const QImage &image, QPoint point)
    {
        const QRgb colour = image.pixel(point);
        int first = point.y();
        int last = point.y();
        while (first > 0 && image.pixel(point.x(), first - 1) == colour)
            --first;
        while (last + 1 < image.height() && image.pixel(point.x(), last + 1) == colour)
            ++last;
        return {first, last};
    }

    // A drop-down menu shows its edge, and its active item under the pointer and after
    // Down on the item below it. The item's colour is the toolkit's highlight, so only its
    // difference from the menu's background is asserted.
    void menu_shows_its_edge_and_active_item()
    {
        const QImage image = settled_window_image();
        const int top = inner_top(image);
        QVERIFY(session->click(window, {20, top / 2}));
        const QPoint origin = session->window_geometry(window).topLeft();
        QVERIFY2(XSession::wait_until(
                     [&] {
                         return same_colour(
                             session->grab_screen().pixel(origin + QPoint(20, top + 20)),
                             "#f0f0f0");
                     },
                     wait_ms, 100),
                 "the menu did not open");
        // Just outside the menu's left side, left of its text; then the first item under
        // the pointer.
        QImage screen = session->grab_screen();
        int edge = origin.x() + 20;
        while (edge > 0 && same_colour(screen.pixel(edge, origin.y() + top + 20), "#f0f0f0"))
            --edge;
        QCOMPARE(colour_name(screen.pixel(edge, origin.y() + top + 20)), QStringLiteral("#a0a0a0"));
        const QPoint pointer(20, top + 12);
        QVERIFY(session->move_pointer(window, pointer));
        const QPoint probe(edge + 3, origin.y() + pointer.y());
        QVERIFY2(XSession::wait_until(
                     [&] {
                         screen = session->grab_screen();
                         return !same_colour(screen.pixel(probe), "#f0f0f0");
                     },
                     wait_ms, 100),
                 "no item is marked under the pointer");
        const QRgb highlight = screen.pixel(probe);
        QVERIFY2(qAbs(qGray(highlight) - 0xf0) > 40, qPrintable(colour_name(highlight)));
        const auto [first, last] = band_around(screen, probe);
        QVERIFY2(last - first >= 10, "the marked item is too thin");

        QVERIFY(session->key(QStringLiteral("Down")));
        const QPoint next_item(probe.x(), last + (last - first) / 2 + 2);
        QVERIFY2(XSession::wait_until(
                     [&] {
                         screen = session->grab_screen();
                         return screen.pixel(next_item) == highlight &&
                                same_colour(screen.pixel(probe), "#f0f0f0");
                     },
                     wait_ms, 100),
                 "Down did not mark the next item");
        const QString shots = qEnvironmentVariable("EDITOR_MENU_SCREENSHOT");
        if (!shots.isEmpty())
            QVERIFY(screen.save(shots, "PNG"));
        QVERIFY(session->key(QStringLiteral("Escape")));
    }

    void close_request_ends_the_program_data()
    {
        QTest::addColumn<QString>("also_open");
        QTest::newRow("main window alone") << "";
        QTest::newRow("pop-up menu open") << "menu";
        QTest::newRow("find windows open") << "find";
    }

    void close_request_ends_the_program()
    {
        QFETCH(QString, also_open);
        const QImage image = settled_window_image();
        if (also_open == QLatin1String("find")) {
            for (int count = 1; count <= 2; ++count) {
                choose_last_item(72);
                if (QTest::currentTestFailed())
                    return;
                QVERIFY(XSession::wait_until(
                    [&] { return session->find_windows(QStringLiteral("^查找$")).size() == count; },
                    wait_ms, 100));
            }
        }
        if (also_open == QLatin1String("menu")) {
            const QPoint inside(500, inner_top(image) + 300);
            QVERIFY(session->click(window, inside, 3));
            const QPoint corner = session->window_geometry(window).topLeft() + inside;
            QVERIFY(XSession::wait_until(
                [&] {
                    return same_colour(session->grab_screen().pixel(corner + QPoint(3, 3)),
                                       "#f0f0f0");
                },
                wait_ms, 100));
        }
        QVERIFY2(session->close_window(window), session->last_error());
        int status = -1;
        QProcess::ExitStatus how = QProcess::CrashExit;
        QVERIFY2(session->wait_for_editor_exit(wait_ms, &status, &how), session->last_error());
        QCOMPARE(how, QProcess::NormalExit);
        QCOMPARE(status, 0);
    }

    void close_with_text_asks_first_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("Escape keeps the text") << "Escape";
        QTest::newRow("closing the question keeps the text") << "close";
        QTest::newRow("OK ends the program") << "Return";
    }

    // Closing the window through the window manager while the text holds anything asks the
    // question of 退出, once however often the close is asked for.
    void close_with_text_asks_first()
    {
        QFETCH(QString, answer);
        const QString typed = QStringLiteral("never saved");
        QVERIFY(session->type_text(typed));
        QVERIFY2(session->close_window(window), session->last_error());
        const QString question = session->wait_for_window(QStringLiteral("^退出$"), wait_ms);
        QVERIFY2(!question.isEmpty(), "closing the window asked nothing");
        QVERIFY(session->close_window(window));
        QTest::qWait(500);
        QCOMPARE(session->find_windows(QStringLiteral("^退出$")).size(), 1);
        QVERIFY(session->editor_running());

        QVERIFY(session->activate(question));
        if (answer == QLatin1String("close"))
            QVERIFY(session->close_window(question));
        else
            QVERIFY(session->key(answer));
        if (answer == QLatin1String("Return")) {
            int status = -1;
            QProcess::ExitStatus how = QProcess::CrashExit;
            QVERIFY2(session->wait_for_editor_exit(wait_ms, &status, &how), session->last_error());
            QCOMPARE(how, QProcess::NormalExit);
            QCOMPARE(status, 0);
            return;
        }
        QVERIFY(XSession::wait_until(
            [&] { return session->find_windows(QStringLiteral("^退出$")).isEmpty(); }, wait_ms,
            100));
        QVERIFY(session->editor_running());
        QVERIFY(session->activate(window));
        QVERIFY(session->key(QStringLiteral("ctrl+a")));
        QVERIFY(session->key(QStringLiteral("ctrl+c")));
        QCOMPARE(session->clipboard_text(wait_ms), typed);
    }

    void exit_with_ok_ends_the_program()
    {
        open_exit_question();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(session->key(QStringLiteral("Return")));  // OK is the default button
        int status = -1;
        QVERIFY2(session->wait_for_editor_exit(wait_ms, &status), session->last_error());
        QCOMPARE(status, 0);
    }

    void exit_with_escape_keeps_the_program()
    {
        open_exit_question();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(session->key(QStringLiteral("Escape")));
        QVERIFY(XSession::wait_until(
            [&] { return session->find_windows(QStringLiteral("^退出$")).isEmpty(); }, wait_ms,
            100));
        QVERIFY(session->editor_running());
        QVERIFY(session->close_window(window));
        int status = -1;
        QVERIFY2(session->wait_for_editor_exit(wait_ms, &status), session->last_error());
        QCOMPARE(status, 0);
    }
};

QTEST_GUILESS_MAIN(EditorShellE2eTest)
#include "editor_shell_e2e_test.moc"
