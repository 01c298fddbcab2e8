/*
 * Shows a failure as a modal warning box whose title and sentence come from file_failure,
 * returning once the user closes it.
 */
#include "document/failure_box.h"

#include <QMessageBox>
#include <QPushButton>

void show_failure(QWidget *owner, DocumentCommand command, const QString &path,
                  const FileFailure &failure)
{
    QMessageBox box(QMessageBox::Warning, failure_title(command),
                    failure_message(command, path, failure), QMessageBox::Ok, owner);
    box.setObjectName(QStringLiteral("failure_box"));
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    box.exec();
}
