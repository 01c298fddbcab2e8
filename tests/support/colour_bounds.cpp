/*
 * Scans an area of a screenshot, clipped to the image, pixel by pixel. colour_bounds gives the
 * bounding box of one colour, and stray_pixel reports the first pixel of any other colour, going
 * row by row from the top.
 */
#include "support/colour_bounds.h"

#include <QColor>
#include <QString>

QRect colour_bounds(const QImage &image, const QRect &area, const char *hex, const QRect &skip)
{
    // The colour is parsed once: a screenshot has a million pixels.
    const QRgb wanted = QColor(QString::fromLatin1(hex)).rgb() & 0xffffff;
    const QRect inside = area.intersected(image.rect());
    // The bounds start inverted, e.g. columns 10..19 give left 20 and right 9, so an area with no
    // match keeps right < left.
    int left = inside.right() + 1;
    int right = inside.left() - 1;
    int top = inside.bottom() + 1;
    int bottom = inside.top() - 1;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        // Reading the scan line as QRgb needs an image with 32 bits per pixel.
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = inside.left(); x <= inside.right(); ++x) {
            // Masking with 0xffffff drops alpha, so only red, green and blue are compared.
            if ((line[x] & 0xffffff) != wanted || skip.contains(x, y))
                continue;
            left = qMin(left, x);
            right = qMax(right, x);
            top = qMin(top, y);
            bottom = qMax(bottom, y);
        }
    }
    if (right < left)
        return {};
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

QString stray_pixel(const QImage &image, const QRect &area, const char *hex)
{
    const QColor wanted(QString::fromLatin1(hex));
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor found(image.pixel(x, y));
            if (found.rgb() != wanted.rgb())
                return QStringLiteral("(%1, %2) is %3, not %4")
                    .arg(x)
                    .arg(y)
                    .arg(found.name(), wanted.name());
        }
    }
    return {};
}
