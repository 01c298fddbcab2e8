/*
 * Filters the widget's events. A right press or double click goes to the handler and is consumed.
 * The matching right release and any mouse-caused context-menu event are consumed too, and
 * everything else passes on.
 */
#include "ui/right_button_binding.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QWidget>

RightButtonBinding::RightButtonBinding(QWidget *widget, std::function<void(QMouseEvent *)> on_press)
    : QObject(widget), on_press(std::move(on_press))
{
    widget->installEventFilter(this);
}

bool RightButtonBinding::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // A quick second press arrives as a double click; it is a press all the same.
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::RightButton)
            return false;
        on_press(mouse);
        return true;
    }
    case QEvent::MouseButtonRelease:
        return static_cast<QMouseEvent *>(event)->button() == Qt::RightButton;
    case QEvent::ContextMenu:
        // A context menu asked for from the keyboard has a reason other than Mouse, so it still
        // reaches the widget.
        return static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Mouse;
    default:
        return false;
    }
}
