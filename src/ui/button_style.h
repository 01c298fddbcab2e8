#pragma once

#include <QString>

class QFont;
class QPushButton;

enum class ButtonKind { primary, secondary };

// Flat buttons with no border: primary #0078d7 on white text (#005a9e while pressed or
// under the pointer), secondary in the editor's background and text colours (#e5f3ff
// while pressed or under the pointer). horizontal_padding is the space, in pixels, between
// the text and the button's left and right edges.
void style_button(QPushButton *button, ButtonKind kind, const QFont &font,
                  const QString &bg_editor, const QString &fg_text, int horizontal_padding);
