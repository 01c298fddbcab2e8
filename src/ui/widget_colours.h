#pragma once

#include <QPalette>
#include <QString>

#include <initializer_list>
#include <utility>

class QFrame;
class QWidget;

// Sets palette roles of one widget to the given "#rrggbb" colours; its children inherit them.
void set_colours(QWidget *widget,
                 std::initializer_list<std::pair<QPalette::ColorRole, QString>> colours);

// A frame that paints its whole area in one colour.
QFrame *coloured_frame(QWidget *parent, const QString &colour);
