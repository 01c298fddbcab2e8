#include "ui/menu_style.h"

#include "ui/palette.h"

#include <QMenu>
#include <QMenuBar>

void style_menu(QWidget *menu, const QFont &font)
{
    // A style sheet rather than a palette: the platform styles (Fusion, Windows) draw menu
    // backgrounds from colours derived from the palette, not the palette colour itself.
    if (qobject_cast<QMenuBar *>(menu)) {
        menu->setStyleSheet(
            QStringLiteral("QMenuBar { background-color: %1; color: %2; }").arg(menu_bg, menu_fg));
    } else {
        // A style sheet that sets a menu's background alone also takes away the style's
        // mark of the active item and the menu's frame, so they are given back here: the
        // toolkit's own highlight colours, and a grey line that shows the menu's edge
        // against the white text.
        menu->setStyleSheet(
            QStringLiteral("QMenu { background-color: %1; color: %2; border: 1px solid %3; }"
                           "QMenu::item:selected { background-color: palette(highlight);"
                           " color: palette(highlighted-text); }")
                .arg(menu_bg, menu_fg, menu_edge));
    }
    menu->setFont(font);
}
