/*
 * Palette helpers. Each one copies a widget's palette, overwrites the given roles from colour
 * names and sets the palette back; a coloured frame has only its Window role set this way.
 */
#include "ui/widget_colours.h"

#include <QColor>
#include <QFrame>

void set_colours(QWidget *widget,
                 std::initializer_list<std::pair<QPalette::ColorRole, QString>> colours)
{
    QPalette palette = widget->palette();
    for (const auto &[role, colour] : colours)
        palette.setColor(role, QColor(colour));
    widget->setPalette(palette);
}

QFrame *coloured_frame(QWidget *parent, const QString &colour)
{
    auto *frame = new QFrame(parent);
    set_colours(frame, {{QPalette::Window, colour}});
    // Without auto-fill the frame would not paint its Window colour behind itself.
    frame->setAutoFillBackground(true);
    return frame;
}
