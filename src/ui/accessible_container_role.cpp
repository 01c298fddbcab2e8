/*
 * Installs, once per process, an accessibility factory. A plain QFrame that is no window and draws
 * no frame gets a widget interface with the Client role. Every other object gets nullptr, which
 * leaves it to the other factories.
 */
#include "ui/accessible_container_role.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFrame>

namespace {

QAccessibleInterface *plain_frame_interface(const QString &class_name, QObject *object)
{
    // Only the plain class: subclasses (labels, scroll areas, ...) have their own.
    if (class_name != QLatin1String("QFrame") || !object || !object->isWidgetType())
        return nullptr;
    auto *frame = static_cast<QFrame *>(object);
    if (frame->isWindow() || frame->frameShape() != QFrame::NoFrame)
        return nullptr;
    return new QAccessibleWidget(frame, QAccessible::Client);
}

}  // namespace

void expose_plain_frames_as_containers()
{
    // The function-local static runs the installation exactly once, however often this is called.
    static const bool installed = [] {
        QAccessible::installFactory(&plain_frame_interface);
        return true;
    }();
    Q_UNUSED(installed);
}
