#pragma once

#include "document/file_failure.h"

class QWidget;

// Tells the user why a command failed: a modal warning owned by the main window, titled with
// the command's name, with one button 确定. Returns when the user has closed it.
void show_failure(QWidget *owner, DocumentCommand command, const QString &path,
                  const FileFailure &failure);
