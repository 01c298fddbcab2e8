#pragma once

#include "support/x_session.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPair>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>

// The editor's main window as it shows on the screen of an XSession: its menu bar, the
// area below it that child windows are centred over, and its menus opened as a user opens
// them (pointer on the title, keys in the drop-down).
class MainWindowView
{
public:
    MainWindowView(XSession &session, const QString &window) : session(session), window(window) {}

    // Waits until the window shows its menu titles and the grey area below the menu bar;
    // false on timeout. The other functions need this first.
    bool wait_until_drawn(int timeout_ms);

    // The last screenshot of the window's inside, as taken by wait_until_drawn.
    const QImage &image() const { return shot; }
    int menu_bar_height() const { return bar_height; }
    // The area below the menu bar, in root coordinates, as it is now.
    QRect area_below_menu_bar();

    // Opens the menu with the given title (0 for the first) and chooses the item with the
    // given index (0 for the first; separators are not counted). False when the drop-down
    // did not appear.
    bool choose(int title, int item, int timeout_ms);

    const char *last_error() const { return error_text.constData(); }

private:
    bool fail(const QString &message);

    XSession &session;
    QString window;
    QImage shot;
    int bar_height = 0;
    QList<QPair<int, int>> titles;  // first and last column of each title's ink
    QByteArray error_text;
};

// The inside of a window once the window manager has stopped moving it: the same on two
// looks in a row. Empty on timeout.
QRect settled_geometry(XSession &session, const QString &window, int timeout_ms);

// The top-left corner of a child window of the given size centred over an area, dividing
// with the floor of the quotient.
QPoint centred_corner(const QRect &area, const QSize &child);

// Starts an X session with a window manager and the editor in it, and waits until the
// editor's main window is active and drawn. Returns what went wrong, or nothing.
QByteArray start_editor_view(XSession &session, QString &main_window,
                             std::unique_ptr<MainWindowView> &view, int timeout_ms);
