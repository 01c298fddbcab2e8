/*
 * Filters the window's own events. On a state change that leaves the window minimised, it queues a
 * restore: show normal, raise, activate.
 */
#include "ui/minimise_refusal.h"

#include <QEvent>
#include <QWidget>

MinimiseRefusal::MinimiseRefusal(QWidget *window) : QObject(window), window(window)
{
    window->installEventFilter(this);
}

bool MinimiseRefusal::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window && event->type() == QEvent::WindowStateChange && window->isMinimized()) {
        // Queued: the window system finishes the minimising before it is undone.
        QMetaObject::invokeMethod(
            window,
            [w = window] {
                w->showNormal();
                w->raise();
                w->activateWindow();
            },
            Qt::QueuedConnection);
    }
    // The event is never consumed, so the window still handles its own state change.
    return false;
}
