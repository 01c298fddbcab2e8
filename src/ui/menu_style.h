#pragma once

class QFont;
class QWidget;

// Gives a menu bar, drop-down or pop-up menu the editor's menu look: background #f0f0f0,
// text #000000 and the given font; drop-down and pop-up menus also mark their active item
// with the toolkit's highlight colours.
void style_menu(QWidget *menu, const QFont &font);
