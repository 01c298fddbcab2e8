/*
 * Hands right-button presses to the handler and returns true so the widget never gets them; other
 * events go to QObject's filter.
 */
#include "find/right_press_filter.h"

#include <QMouseEvent>

RightPressFilter::RightPressFilter(QObject *parent, std::function<void(QMouseEvent *)> on_press)
    : QObject(parent), on_press_(std::move(on_press))
{}

bool RightPressFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::RightButton) {
            on_press_(mouse);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
