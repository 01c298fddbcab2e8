#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QMainWindow;

// Integer division rounding towards minus infinity, as placement on a screen with
// negative coordinates needs.
constexpr int floor_div(int a, int b)
{
    const int q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// The top-left corner of a child window of the given size centred over a rectangle:
// x = X + W div 2 - w div 2, y = Y + H div 2 - h div 2.
constexpr QPoint centred_position(const QRect &over, const QSize &child)
{
    return {over.x() + floor_div(over.width(), 2) - floor_div(child.width(), 2),
            over.y() + floor_div(over.height(), 2) - floor_div(child.height(), 2)};
}

// The main window's inner area below its menu bar, in screen coordinates: the position
// and size that child windows are centred over.
QRect main_window_area(const QMainWindow *main_window);
