#pragma once

#include <QAccessible>

// The role under which a message that appears inside a window (AlertLine) reaches screen
// readers. Over AT-SPI, Orca speaks an object with the role notification as it is shown and
// ignores an alert that is not a window of its own; Windows' UI Automation keeps Qt's alert
// message.
inline QAccessible::Role appearing_message_role()
{
#ifdef Q_OS_WIN
    return QAccessible::AlertMessage;
#else
    return QAccessible::Notification;
#endif
}
