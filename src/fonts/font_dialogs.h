#pragma once

#include <QString>

class QFont;
class TextArea;
struct DialogLook;

// The font menu's dialogs. Each is modal and returns once it is closed; an accepted answer
// goes to the editor's font, which the editing area then shows.

// Asks for a family name, starting from family; a name that is not blank replaces it.
void choose_font_family(const DialogLook &look, QString &family, QFont &font, TextArea &text_area);
// Asks for a size in points, starting from size; anything but a positive whole number is
// refused with a message, and the dialog stays.
void choose_font_size(const DialogLook &look, int &size, QFont &font, TextArea &text_area);
