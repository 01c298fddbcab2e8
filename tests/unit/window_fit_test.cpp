/*
 * Tests fit_window, which takes the client size a window asks for, the frame that the window
 * system draws around it, and the screen area available, and returns the client size that fits.
 * When the client area had to shrink, it also returns where the client area's top-left corner
 * goes. The expected top-left in every row is that of the framed window centred along each axis
 * that still fits, and set at the area's edge plus the frame along an axis that was shrunk. The
 * top-left is compared only in rows that expect a move.
 */
#include "ui/window_fit.h"

#include <QTest>

class WindowFitTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fit_data()
    {
        QTest::addColumn<QSize>("asked");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QSize>("inside");
        QTest::addColumn<bool>("moved");
        QTest::addColumn<QPoint>("top_left");
        // QMargins takes left, top, right and bottom, so this frame adds 16 pixels to the width
        // and 39 to the height.
        const QMargins windows_100(8, 31, 8, 8);
        // 1920x1080 at 150 %: 1280x720 device-independent pixels, less a 48-pixel task bar.
        const QRect full_hd_150(0, 0, 1280, 688);
        // The framed size is 1016 by 744, well inside the 1920 by 1040 area, so nothing changes or
        // moves.
        QTest::newRow("fits with room")
            << QSize(1000, 705) << windows_100 << QRect(0, 0, 1920, 1040) << QSize(1000, 705)
            << false << QPoint();
        // The area is exactly 1016 by 744, the framed size, so the window still counts as fitting;
        // the test has no tolerance.
        QTest::newRow("fits exactly") << QSize(1000, 705) << windows_100 << QRect(0, 0, 1016, 744)
                                      << QSize(1000, 705) << false << QPoint();
        // The client height is 743 - 39 = 704. The width fits, so x is centred: (1920 - 1016) / 2
        // + 8 = 460. y is the area's top plus the frame's 31.
        QTest::newRow("too tall by one pixel")
            << QSize(1000, 705) << windows_100 << QRect(0, 0, 1920, 743) << QSize(1000, 704) << true
            << QPoint(460, 31);
        // Height: 688 - 39 = 649. x: (1280 - 1016) / 2 + 8 = 140. y: 0 + 31.
        QTest::newRow("too tall at 150 %") << QSize(1000, 705) << windows_100 << full_hd_150
                                           << QSize(1000, 649) << true << QPoint(140, 31);
        // Width: 800 - 16 = 784, placed at the left edge plus the frame, x = 8. The height fits:
        // (1040 - 744) / 2 + 31 = 179.
        QTest::newRow("too wide") << QSize(1000, 705) << windows_100 << QRect(0, 0, 800, 1040)
                                  << QSize(784, 705) << true << QPoint(8, 179);
        // Both axes shrink: 784 by 600 - 39 = 561, and the window sits at the area's corner plus
        // the frame, (8, 31).
        QTest::newRow("both") << QSize(1000, 705) << windows_100 << QRect(0, 0, 800, 600)
                              << QSize(784, 561) << true << QPoint(8, 31);
        // With no frame the client gets the whole 700-pixel height, and x = (1280 - 1000) / 2 =
        // 140.
        QTest::newRow("no frame, too tall")
            << QSize(1000, 705) << QMargins() << QRect(0, 0, 1280, 700) << QSize(1000, 700) << true
            << QPoint(140, 0);
        // Frame height 80: 700 + 80 = 780, so the client is exactly 700. Frame width 40: (1280 -
        // 1040) / 2 + 20 = 140, and y = 60, the frame's top.
        QTest::newRow("thick frame makes it too tall")
            << QSize(1000, 705) << QMargins(20, 60, 20, 20) << QRect(0, 0, 1280, 780)
            << QSize(1000, 700) << true << QPoint(140, 60);
        // The area starts at (1920, 40), so the results are offsets from that point: x = 1920 +
        // 132 + 8 = 2060 and y = 40 + 31 = 71.
        QTest::newRow("task bar on top, second screen to the right")
            << QSize(1000, 705) << windows_100 << QRect(1920, 40, 1280, 688) << QSize(1000, 649)
            << true << QPoint(2060, 71);
        // The client size comes out at its 1 by 1 floor. The expected corner matches centring with
        // division that truncates towards zero: x = (10 - 17) / 2 + 8 = -3 + 8 = 5, and y = (30 -
        // 40) / 2 + 31 = 26.
        QTest::newRow("screen smaller than the frame")
            << QSize(1000, 705) << windows_100 << QRect(0, 0, 10, 30) << QSize(1, 1) << true
            << QPoint(5, 26);
    }

    void fit()
    {
        QFETCH(QSize, asked);
        QFETCH(QMargins, frame);
        QFETCH(QRect, available);
        QFETCH(QSize, inside);
        QFETCH(bool, moved);
        QFETCH(QPoint, top_left);
        const WindowFit fit = fit_window(asked, frame, available);
        QCOMPARE(fit.inside, inside);
        QCOMPARE(fit.moved, moved);
        // When the window did not move, inside_top_left has no expected value, so it is left
        // unchecked.
        if (moved)
            QCOMPARE(fit.inside_top_left, top_left);
    }
};

QTEST_GUILESS_MAIN(WindowFitTest)
#include "window_fit_test.moc"
