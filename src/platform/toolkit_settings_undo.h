#pragma once

#include <QString>
#include <QVariantMap>

// Puts the toolkit's file dialog settings back as they were when it was made. Qt's file
// dialog writes its history and last folder through QSettings(UserScope, "QtProject") as it
// is destroyed, and even opening those settings creates their key. On Windows they live in
// the registry (HKEY_CURRENT_USER\Software\QtProject), which no QSettings path can move, so an
// object of this class notes their state first and restores it when it is destroyed: a key
// the user did not have is removed, another program's values are written back. Elsewhere
// keep_toolkit_settings_off_disk already keeps them from the disk, and this does nothing.
class ToolkitSettingsUndo
{
public:
    ToolkitSettingsUndo();
    ~ToolkitSettingsUndo();
    ToolkitSettingsUndo(const ToolkitSettingsUndo &) = delete;
    ToolkitSettingsUndo &operator=(const ToolkitSettingsUndo &) = delete;

private:
#ifdef Q_OS_WIN
    bool had_organisation = false;
    bool had_defaults = false;
    bool had_file_dialog = false;
    QVariantMap file_dialog_values;
#endif
};
