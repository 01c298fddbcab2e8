/*
 * Styles a push button with one style sheet chosen by its kind. Primary buttons use fixed blue and
 * white, secondary ones the editor colours passed in. Both switch to a fixed darker or paler
 * background while under the pointer or pressed.
 */
#include "ui/button_style.h"

#include <QPushButton>

void style_button(QPushButton *button, ButtonKind kind, const QFont &font,
                  const QString &bg_editor, const QString &fg_text, int horizontal_padding)
{
    const bool primary = kind == ButtonKind::primary;
    const QString background = primary ? QStringLiteral("#0078d7") : bg_editor;
    const QString text = primary ? QStringLiteral("#ffffff") : fg_text;
    const QString active_background = primary ? QStringLiteral("#005a9e") : QStringLiteral("#e5f3ff");
    button->setFlat(true);
    button->setFont(font);
    // Without auto-default, a button that takes the focus in a dialog does not become the default
    // button for Return.
    button->setAutoDefault(false);
    button->setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; color: %2; border: 0px;"
                       " padding: 0px %3px; }"
                       "QPushButton:hover, QPushButton:pressed { background-color: %4;"
                       " color: %2; }")
            .arg(background, text, QString::number(horizontal_padding), active_background));
}
