/*
 * Drives the editor's font menu in a real X session: init starts the editor, and each test opens
 * the family or size dialog from the menu, waits for its window by title, then checks its geometry
 * and pixels grabbed from the window. drawn_dialog waits for the blue button colour so that no
 * half-drawn frame is judged. The margin checks and entry_inside both rest on side_margin. A test
 * ends with Escape and waits until no window matches the title.
 */
#include "support/colour_bounds.h"
#include "support/main_window_view.h"
#include "support/x_session.h"

#include <QTest>

#include <memory>

// The font family and font size dialogs on a real screen: where they open, their sizes
// and colours, and the size dialog's red message, driven through the pointer and the
// keyboard.
class FontDialogE2eTest : public QObject
{
    Q_OBJECT

private:
    static constexpr int wait_ms = 30000;
    // Index of the font menu in the menu bar; the data rows use item 0 for the family dialog and
    // item 1 for the size dialog.
    static constexpr int font_menu = 2;
    // Width in pixels of the blank strip at each side of a dialog; it bounds the empty regions and
    // places the probing column.
    static constexpr int side_margin = 16;

    std::unique_ptr<XSession> session;
    std::unique_ptr<MainWindowView> view;
    QString main_window;

    // The inside of a dialog once its blue "确定" shows.
    QImage drawn_dialog(const QString &dialog)
    {
        QImage image;
        XSession::wait_until(
            [&] {
                image = session->grab_window(dialog);
                return !colour_bounds(image, image.rect(), "#0078d7").isEmpty();
            },
            wait_ms, 100);
        return image;
    }

    // The white inside of the entry, found down a column right of the prompt.
    static QRect entry_inside(const QImage &image)
    {
        // The probe column sits 4 pixels inside the right margin, so for a 300-wide dialog x = 300
        // - 16 - 4 = 280, past the prompt and inside the entry.
        const int x = image.width() - side_margin - 4;
        int top = 0;
        // Finds the first white pixel down the column; a column with no white yields an empty
        // rectangle.
        while (top < image.height() && !same_colour(image.pixel(x, top), "#ffffff"))
            ++top;
        if (top == image.height())
            return {};
        int bottom = top;
        while (bottom + 1 < image.height() && same_colour(image.pixel(x, bottom + 1), "#ffffff"))
            ++bottom;
        // Only the top and bottom are measured; the left edge is taken to be the margin and the
        // right edge the probe column.
        return QRect(QPoint(side_margin, top), QPoint(x, bottom));
    }

    bool dialog_closes(const QString &title)
    {
        // True once no window matches the title pattern; false if one remains after wait_ms.
        return XSession::wait_until([&] { return session->find_windows(title).isEmpty(); }, wait_ms,
                                    100);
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
        // The view is released before the session it was started in.
        view.reset();
        session.reset();
    }

    void dialog_opens_centred_at_its_size_in_grey_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QSize>("size");
        QTest::newRow("family") << 0 << QStringLiteral("^选择字体$") << QSize(300, 110);
        QTest::newRow("size") << 1 << QStringLiteral("^选择字体大小$") << QSize(300, 130);
    }

    void dialog_opens_centred_at_its_size_in_grey()
    {
        QFETCH(int, item);
        QFETCH(QString, title);
        QFETCH(QSize, size);
        const QRect area = view->area_below_menu_bar();
        QVERIFY2(view->choose(font_menu, item, wait_ms), view->last_error());
        const QString dialog = session->wait_for_window(title, wait_ms);
        QVERIFY2(!dialog.isEmpty(), session->last_error());

        const QRect geometry = settled_geometry(*session, dialog, wait_ms);
        QCOMPARE(geometry.size(), size);

        // Nothing stands in the side margins nor below the buttons: the background shows.
        const QImage image = drawn_dialog(dialog);
        QCOMPARE(image.size(), size);
        // With no blue at all, colour_bounds gives an empty rectangle whose bottom() is -1, so
        // below_buttons becomes 0 and the next check fails.
        const int below_buttons = colour_bounds(image, image.rect(), "#0078d7").bottom() + 1;
        QVERIFY(below_buttons > 0);
        // The left strip, the right strip and everything under the buttons must show only the
        // #f2f2f2 background.
        for (const QRect &empty : {QRect(0, 0, side_margin, size.height()),
                                   QRect(size.width() - side_margin, 0, side_margin, size.height()),
                                   QRect(0, below_buttons, size.width(), size.height())}) {
            const QString stray = stray_pixel(image, empty, "#f2f2f2");
            QVERIFY2(stray.isEmpty(), qPrintable(stray));
        }
        const QString screenshot = qEnvironmentVariable("EDITOR_SCREENSHOT");
        if (!screenshot.isEmpty())
            QVERIFY(session->grab_screen().save(screenshot, "PNG"));

        // The inside of the dialog, not its frame, must sit at the corner that centres it in the
        // area below the menu bar.
        QCOMPARE(geometry.topLeft(), centred_corner(area, size));
        QVERIFY(session->key(QStringLiteral("Escape")));
        QVERIFY2(dialog_closes(title), "Escape did not close the dialog");
    }

    void rejected_size_shows_its_message_in_red()
    {
        const QString title = QStringLiteral("^选择字体大小$");
        QVERIFY2(view->choose(font_menu, 1, wait_ms), view->last_error());
        const QString dialog = session->wait_for_window(title, wait_ms);
        QVERIFY2(!dialog.isEmpty(), session->last_error());
        const QImage before = drawn_dialog(dialog);
        const QRect entry = entry_inside(before);
        QVERIFY2(!entry.isEmpty(), "no entry in the dialog");
        // No red before input, so any red found after Return comes from the rejection.
        QVERIFY(colour_bounds(before, before.rect(), "#d13438").isEmpty());

        QVERIFY(session->click(dialog, entry.center()));
        // Selecting the pre-filled size first makes "abc" replace it rather than append to it.
        QVERIFY(session->key(QStringLiteral("ctrl+a")));
        QVERIFY(session->type_text(QStringLiteral("abc")));
        QVERIFY(session->key(QStringLiteral("Return")));

        QImage after;
        QRect message;
        QVERIFY2(XSession::wait_until(
                     [&] {
                         after = session->grab_window(dialog);
                         message = colour_bounds(after, after.rect(), "#d13438");
                         return !message.isEmpty();
                     },
                     wait_ms, 100),
                 "no #d13438 message after Return");
        // Under the entry, above the buttons, from the left margin.
        const QRect buttons = colour_bounds(after, after.rect(), "#0078d7");
        QVERIFY(message.top() > entry.bottom());
        QVERIFY(message.bottom() < buttons.top());
        // The message starts within 4 pixels of the left margin, aligned with the entry.
        QVERIFY(message.left() >= side_margin && message.left() < side_margin + 4);
        QVERIFY(message.width() > 40);

        const QString screenshot = qEnvironmentVariable("EDITOR_SCREENSHOT");
        if (!screenshot.isEmpty())
            QVERIFY(after.save(screenshot, "PNG"));

        QVERIFY(session->key(QStringLiteral("Escape")));
        QVERIFY2(dialog_closes(title), "Escape did not close the dialog");
        // The rejected input and Escape leave the editor process running.
        QVERIFY(session->editor_running());
    }
};

QTEST_GUILESS_MAIN(FontDialogE2eTest)
#include "font_dialog_e2e_test.moc"
