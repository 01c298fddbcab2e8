#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

// Where a first window goes on its screen. Sizes are those of the window's inside (below
// its title bar, inside its border); the frame is what the window system adds round it.
struct WindowFit
{
    QSize inside;
    // Whether the window must be moved to inside_top_left; a window that fits stays where
    // the window system puts it.
    bool moved = false;
    QPoint inside_top_left;
};

// The asked size where the window with its frame fits into the available area (the screen
// without its task bar); else shrunk to that area, each side on its own, and placed centred
// in it so that no part of the frame lies outside.
WindowFit fit_window(const QSize &asked, const QMargins &frame, const QRect &available);
