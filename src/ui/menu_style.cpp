#include "ui/menu_style.h"

#include "ui/palette.h"

#include <QMenu>
#include <QMenuBar>

void style_menu(QWidget *menu, const QFont &font)
{
    // A style sheet rather than a palette: the platform styles (Fusion, Windows) draw menu
    // backgrounds from colours derived from the palette, not the palette colour itself.
    const QString selector =
        qobject_cast<QMenuBar *>(menu) ? QStringLiteral("QMenuBar") : QStringLiteral("QMenu");
    menu->setStyleSheet(
        QStringLiteral("%1 { background-color: %2; color: %3; }").arg(selector, menu_bg, menu_fg));
    menu->setFont(font);
}
