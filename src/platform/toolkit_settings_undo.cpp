/*
 * On construction, records how much of the registry path QtProject, OrganizationDefaults,
 * FileDialog already existed and copies FileDialog's values. On destruction, removes the topmost
 * level that was new, or writes the old values back. Each level is checked only when its parent
 * existed, so looking creates nothing.
 */
#include "platform/toolkit_settings_undo.h"

#include <QSettings>

#ifdef Q_OS_WIN

namespace {

const QString software_key = QStringLiteral("HKEY_CURRENT_USER\\Software");
const QString organisation = QStringLiteral("QtProject");
// Where QSettings keeps an organisation's settings that belong to no one application.
const QString defaults = QStringLiteral("OrganizationDefaults");
const QString file_dialog = QStringLiteral("FileDialog");

QString organisation_key()
{
    return software_key + u'\\' + organisation;
}

QString defaults_key()
{
    return organisation_key() + u'\\' + defaults;
}

// Whether a key has the subkey; asked of a key known to exist, so that asking makes nothing.
bool has_subkey(const QString &key, const QString &subkey)
{
    return QSettings(key, QSettings::NativeFormat)
        .childGroups()
        .contains(subkey, Qt::CaseInsensitive);
}

QVariantMap values_of_group(const QString &key, const QString &group)
{
    QSettings settings(key, QSettings::NativeFormat);
    settings.beginGroup(group);
    QVariantMap values;
    for (const QString &name : settings.allKeys())
        values.insert(name, settings.value(name));
    return values;
}

}  // namespace

ToolkitSettingsUndo::ToolkitSettingsUndo()
{
    // Each check opens only a key already known to exist, since opening a missing one would create
    // it.
    had_organisation = has_subkey(software_key, organisation);
    had_defaults = had_organisation && has_subkey(organisation_key(), defaults);
    had_file_dialog = had_defaults && has_subkey(defaults_key(), file_dialog);
    if (had_file_dialog)
        file_dialog_values = values_of_group(defaults_key(), file_dialog);
}

ToolkitSettingsUndo::~ToolkitSettingsUndo()
{
    // The topmost missing level is removed with everything beneath it, so the keys the dialog made
    // under it go too.
    if (!had_organisation) {
        QSettings(software_key, QSettings::NativeFormat).remove(organisation);
        return;
    }
    if (!had_defaults) {
        QSettings(organisation_key(), QSettings::NativeFormat).remove(defaults);
        return;
    }
    QSettings settings(defaults_key(), QSettings::NativeFormat);
    // Removing the group first drops values that the dialog added; the saved ones are then written
    // back.
    settings.remove(file_dialog);
    if (!had_file_dialog)
        return;
    settings.beginGroup(file_dialog);
    for (auto value = file_dialog_values.cbegin(); value != file_dialog_values.cend(); ++value)
        settings.setValue(value.key(), value.value());
}

#else

ToolkitSettingsUndo::ToolkitSettingsUndo() = default;
ToolkitSettingsUndo::~ToolkitSettingsUndo() = default;

#endif
