#pragma once

#include <QFont>
#include <QString>

class QMainWindow;

// What the editor's own small windows (the find window, the font dialogs) take from the
// main window: their owner, over which they are centred, and its font and colours.
struct DialogLook
{
    QMainWindow *owner = nullptr;
    QFont font;
    QString bg_window;
    QString bg_editor;
    QString fg_text;
};
