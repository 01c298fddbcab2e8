#include "app/first_window_fit.h"
#include "app/text_editor.h"
#include "platform/toolkit_settings.h"
#include "platform/toolkit_translations.h"
#include "ui/program_icon.h"

#include <QApplication>
#include <QMainWindow>
#include <QPointer>

int main(int argc, char *argv[])
{
    // The program takes no arguments, and the toolkit's own options (-style, -reverse,
    // -qwindowtitle ...) must not change it either: the toolkit sees the program's name only.
    int toolkit_argc = argc > 0 ? 1 : 0;
    char *toolkit_argv[] = {argc > 0 ? argv[0] : nullptr, nullptr};
    keep_toolkit_settings_off_disk();
    QApplication application(toolkit_argc, toolkit_argv);
    install_toolkit_translations(application);
    use_program_icon();
    // Closing the main window through the window manager destroys it once allowed (see
    // ExitQuestion), and that ends the program, whatever other windows of it (find windows)
    // are still open.
    QPointer<QMainWindow> main_window = new QMainWindow;
    main_window->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(main_window, &QObject::destroyed, &application,
                     [] { QCoreApplication::exit(0); });
    TextEditor editor(main_window);
    fit_first_window(main_window);
    main_window->show();
    QApplication::exec();
    delete main_window;
    return 0;
}
