#pragma once

// Makes the program's icon (the one Explorer shows for text_editor.exe) the icon of every
// window it opens: the main window, the find windows, the font dialogs and the message
// boxes. Windows takes a window's icon from its own window class, which Qt gives only to
// some windows; the others showed the system's default icon.
void use_program_icon();
