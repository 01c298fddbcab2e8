#pragma once

#include "platform/toolkit_settings_undo.h"

#include <QFileDialog>

// The standard open or save dialog with the two file types, "文本文件" first, and the
// default extension ".txt"; all else is the dialog's own. It leaves no settings behind: the
// undo, a base made before the toolkit's dialog and destroyed after it, takes back what the
// toolkit's dialog writes as it goes.
class DocumentFileDialog : private ToolkitSettingsUndo, public QFileDialog
{
public:
    DocumentFileDialog(QWidget *owner, AcceptMode mode);

    // Shows the dialog and waits; the chosen path, or an empty string when cancelled.
    QString ask();

    void accept() override;

private:
    void start_in_users_folder();
    bool take_typed_name();
};
