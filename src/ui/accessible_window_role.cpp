/*
 * Installs, once per process, an accessibility factory for objects whose class is exactly QWidget
 * and that are top-level windows. A window of type Qt::Dialog gets the Dialog role and any other
 * the Window role; everything else gets nullptr and falls to the other factories.
 */
#include "ui/accessible_window_role.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace {

QAccessibleInterface *plain_window_interface(const QString &class_name, QObject *object)
{
    // Only the plain class: subclasses (the main window, line edits, ...) have their own.
    if (class_name != QLatin1String("QWidget") || !object || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    // Child QWidgets are not handled here, so they keep the role Qt gives them by default.
    if (!widget->isWindow())
        return nullptr;
    const QAccessible::Role role =
        widget->windowType() == Qt::Dialog ? QAccessible::Dialog : QAccessible::Window;
    return new QAccessibleWidget(widget, role);
}

}  // namespace

void expose_plain_windows_with_their_role()
{
    static const bool installed = [] {
        QAccessible::installFactory(&plain_window_interface);
        return true;
    }();
    Q_UNUSED(installed);
}
