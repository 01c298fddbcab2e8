#pragma once

#include "text/buffer/text_position.h"

#include <QObject>
#include <QString>

class TextArea;

// Tells assistive technology about every change of a TextArea's text as it happens, with
// the offset and the text that went and came: an insertion, a removal, or both at once
// (an update), in the offsets of the area's accessible text. Every edit path runs through
// the buffer, so typing, pasting, deleting, input methods and edits by the program are all
// told alike. Nothing is done while no assistive technology is active. Owned by the area.
class TextEditAnnouncer : public QObject
{
    Q_OBJECT

public:
    explicit TextEditAnnouncer(TextArea *area);

private:
    void keep_removed_text(TextPosition start, TextPosition end);
    void announce(const TextEdit &edit);

    TextArea *area;
    QString removed;
};
