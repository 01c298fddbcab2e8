/*
 * Watches key presses on the window only while no widget in it has the focus. An unmodified Tab or
 * Backtab then focuses the target with the matching focus reason and is consumed.
 */
#include "ui/tab_entry.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

TabEntry::TabEntry(QWidget *window, QWidget *target)
    : QObject(window), window(window), target(target)
{
    window->installEventFilter(this);
}

bool TabEntry::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != window || event->type() != QEvent::KeyPress || window->focusWidget())
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    // Shift is not excluded, since Shift+Tab arrives as Key_Backtab.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    if (key->key() == Qt::Key_Tab) {
        target->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (key->key() == Qt::Key_Backtab) {
        target->setFocus(Qt::BacktabFocusReason);
        return true;
    }
    return false;
}
