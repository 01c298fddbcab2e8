/*
 * Fits a window's inside, plus the frame round it, into the available rectangle.
 */
#include "ui/window_fit.h"

#include <algorithm>

WindowFit fit_window(const QSize &asked, const QMargins &frame, const QRect &available)
{
    const QSize room = available.size().shrunkBy(frame);
    if (asked.width() <= room.width() && asked.height() <= room.height())
        return {asked, false, {}};
    // Each side is clamped on its own, to at least 1. Example: available 1920x1040 at (0,0), frame
    // 8 on the left, right and bottom and 31 on top, asked 2000x900. The room is 1904x1001, so
    // inside is 1904x900 and outside 1920x939. The frame goes at (0, 50) and the inside at (8,
    // 81).
    const QSize inside(std::max(1, std::min(asked.width(), room.width())),
                       std::max(1, std::min(asked.height(), room.height())));
    const QSize outside = inside.grownBy(frame);
    const QPoint frame_top_left(available.x() + (available.width() - outside.width()) / 2,
                                available.y() + (available.height() - outside.height()) / 2);
    return {inside, true, frame_top_left + QPoint(frame.left(), frame.top())};
}
