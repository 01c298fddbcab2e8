#pragma once

#include <QImage>
#include <QRect>

// The smallest rectangle around the pixels of one colour ("#rrggbb") inside an area of a
// screenshot, leaving out the pixels in skip; an empty rectangle when there are none.
QRect colour_bounds(const QImage &image, const QRect &area, const char *hex,
                    const QRect &skip = {});
