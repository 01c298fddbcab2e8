/*
 * Turns each buffer edit into one accessibility event. Just before text goes, the buffer's
 * about_to_remove signal makes this keep a copy of that text. When the edit is done, the edited
 * signal sends an insert, remove or update event at the edit's start offset. The kept text lives
 * only between these two signals, so both must come for the same edit, about_to_remove first.
 */
#include "text/view/text_edit_announcer.h"

#include "text/view/text_area.h"
#include "text/view/text_area_accessible.h"

#include <QAccessible>

#include <utility>

TextEditAnnouncer::TextEditAnnouncer(TextArea *area) : QObject(area), area(area)
{
    connect(&area->buffer(), &TextBuffer::about_to_remove, this,
            &TextEditAnnouncer::keep_removed_text);
    connect(&area->buffer(), &TextBuffer::edited, this, &TextEditAnnouncer::announce);
}

void TextEditAnnouncer::keep_removed_text(TextPosition start, TextPosition end)
{
    if (QAccessible::isActive())
        removed = area->buffer().text(start, end);
}

void TextEditAnnouncer::announce(const TextEdit &edit)
{
    // The kept text is taken and cleared before the activity check, so text kept for one edit
    // never reaches the next one, even while assistive technology is off.
    const QString gone = std::exchange(removed, QString());
    if (!QAccessible::isActive())
        return;
    const QString inserted = edit.start < edit.inserted_end
                                 ? area->buffer().text(edit.start, edit.inserted_end)
                                 : QString();
    // The start of the edit stands at the same offset before and after it.
    const int offset = TextAreaAccessible::offset_of(area, edit.start);
    if (gone.isEmpty() && inserted.isEmpty())
        return;
    if (gone.isEmpty()) {
        QAccessibleTextInsertEvent event(area, offset, inserted);
        QAccessible::updateAccessibility(&event);
    } else if (inserted.isEmpty()) {
        QAccessibleTextRemoveEvent event(area, offset, gone);
        QAccessible::updateAccessibility(&event);
    } else {
        QAccessibleTextUpdateEvent event(area, offset, gone, inserted);
        QAccessible::updateAccessibility(&event);
    }
}
