#include "app/first_window_fit.h"

#include "ui/window_fit.h"

#include <QScreen>
#include <QWidget>
#include <QWindow>

void fit_first_window(QWidget *window)
{
    // Made now, the native window knows the frame that the window system gives it (on
    // Windows; an X window manager tells only once the window shows, so there it is none).
    window->winId();
    const QMargins frame = window->windowHandle()->frameMargins();
    const WindowFit fit = fit_window(window->size(), frame, window->screen()->availableGeometry());
    if (fit.moved)
        window->setGeometry(QRect(fit.inside_top_left, fit.inside));
}
