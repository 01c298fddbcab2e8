#include "platform/toolkit_settings.h"

#include <QSettings>

void keep_toolkit_settings_off_disk()
{
#ifndef Q_OS_WIN
    // A folder inside /dev/null can never be made, so the settings files that the toolkit
    // would put there can neither be written nor read, whoever runs the program. Windows
    // keeps these settings in the registry, which cannot be moved like this.
    const QString nowhere = QStringLiteral("/dev/null/settings");
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope})
            QSettings::setPath(format, scope, nowhere);
    }
#endif
}
