#pragma once

#include <QString>

// The folder that the open and save dialogs start in. A program started from the Start menu
// or a shortcut runs in its own folder, among its libraries and plugins, where a user's file
// does not belong: there the dialogs start in the user's documents folder (when it exists,
// else empty), elsewhere in the working folder. Folder names are compared as the file system
// compares them (case-blind on Windows), with trailing separators and "." steps ignored.
QString dialog_start_folder(const QString &working_folder, const QString &program_folder,
                            const QString &documents_folder, Qt::CaseSensitivity name_case);

// The same for this process: the working folder, the program's folder, the documents folder.
QString dialog_start_folder();
