#include "ui/centred_placement.h"

#include <QMainWindow>

QRect main_window_area(const QMainWindow *master)
{
    const QWidget *inner = master->centralWidget();
    if (!inner)
        return master->geometry();
    return {inner->mapToGlobal(QPoint(0, 0)), inner->size()};
}
