#pragma once

class QWidget;

// Gives a window that has not been shown yet the size it asks for where it fits on its
// screen with its frame, else the screen's available area, inside which it is then placed:
// at 150 % a 1000x680 window is taller than a 1080-pixel screen above its task bar.
void fit_first_window(QWidget *window);
