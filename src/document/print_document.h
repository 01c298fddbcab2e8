#pragma once

class QMainWindow;
class TextBuffer;

// Writes the text to a file in the temporary folder and hands that file to the system's
// printing. Failures, also those reported later by the printing, show in a box owned by
// owner while it lives.
void print_document(const TextBuffer &buffer, QMainWindow *owner);
