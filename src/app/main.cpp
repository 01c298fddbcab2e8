#include "app/text_editor.h"

#include <QApplication>
#include <QMainWindow>
#include <QPointer>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // Closing the main window through the window manager destroys it, and that ends the
    // program at once, whatever other windows of it (find windows) are still open.
    QPointer<QMainWindow> master = new QMainWindow;
    master->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(master, &QObject::destroyed, &application, [] { QCoreApplication::exit(0); });
    TextEditor editor(master);
    master->show();
    QApplication::exec();
    delete master;
    return 0;
}
