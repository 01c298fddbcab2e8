#include "ui/alert_line.h"

#include "platform/message_role.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

QAccessibleInterface *alert_line_interface(const QString &class_name, QObject *object)
{
    if (class_name != QLatin1String("AlertLine") || !object || !object->isWidgetType())
        return nullptr;
    // The name comes from the widget's accessible name, which holds the message.
    return new QAccessibleWidget(static_cast<QWidget *>(object), appearing_message_role());
}

void install_alert_line_factory()
{
    static const bool installed = [] {
        QAccessible::installFactory(&alert_line_interface);
        return true;
    }();
    Q_UNUSED(installed);
}

}  // namespace

AlertLine::AlertLine(QWidget *parent) : QLabel(parent)
{
    install_alert_line_factory();
    QSizePolicy policy = sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    setSizePolicy(policy);
    hide();
}

void AlertLine::show_message(const QString &message)
{
    // Hidden first, so that showing it again tells a screen reader that a message appeared.
    hide();
    setText(message);
    setAccessibleName(message);
    show();
}
