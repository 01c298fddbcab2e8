#include "app/text_editor.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QMainWindow master;
    TextEditor editor(&master);
    master.show();
    QApplication::exec();
    return 0;
}
