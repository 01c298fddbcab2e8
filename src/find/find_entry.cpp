/*
 * Takes its height from QLineEdit and its width from set_preferred_width; updateGeometry makes
 * layouts ask again.
 */
#include "find/find_entry.h"

FindEntry::FindEntry(QWidget *parent) : QLineEdit(parent)
{
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void FindEntry::set_preferred_width(int width)
{
    preferred_width_ = width;
    updateGeometry();
}

QSize FindEntry::sizeHint() const
{
    return {preferred_width_, QLineEdit::sizeHint().height()};
}
