/*
 * Gives the central widget's rectangle in screen coordinates, or the window's own geometry if it
 * has none.
 */
#include "ui/centred_placement.h"

#include <QMainWindow>

QRect main_window_area(const QMainWindow *main_window)
{
    const QWidget *inner = main_window->centralWidget();
    if (!inner)
        return main_window->geometry();
    return {inner->mapToGlobal(QPoint(0, 0)), inner->size()};
}
