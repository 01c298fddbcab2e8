#pragma once

class IllFormedBytes;
class QMainWindow;
class TextArea;
class TextBuffer;

// The file menu's document commands. The owner is the main window, which owns their
// dialogs and failure boxes.

// An empty text with the caret at its start.
void new_document(TextArea &text_area);
// Asks for a file and reads it into the editing area; tells the user why when that fails,
// unless the user stopped the reading. ill_formed then holds the bytes that the new text's
// U+FFFDs stand for.
void open_document(TextArea &text_area, IllFormedBytes &ill_formed, QMainWindow *owner);
// Asks for a file name and writes the text there with the platform's line ends, and the
// bytes that ill_formed keeps where their U+FFFDs stand.
void save_document(const TextBuffer &buffer, const IllFormedBytes &ill_formed, QMainWindow *owner);
