#pragma once

#include <QImage>
#include <QRect>
#include <QString>

// The smallest rectangle around the pixels of one colour ("#rrggbb") inside an area of a
// screenshot, leaving out the pixels in skip; an empty rectangle when there are none.
QRect colour_bounds(const QImage &image, const QRect &area, const char *hex,
                    const QRect &skip = {});

// "(x, y) is #rrggbb, not #rrggbb" for the first pixel inside an area of a screenshot that
// is not of the given colour; empty when the whole area has that colour.
QString stray_pixel(const QImage &image, const QRect &area, const char *hex);
