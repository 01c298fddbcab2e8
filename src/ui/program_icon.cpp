#include "ui/program_icon.h"

#include <QApplication>
#include <QIcon>

void use_program_icon()
{
    // The same file the executable's icon resource is made from, with all its sizes.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/app/text_editor.ico")));
}
