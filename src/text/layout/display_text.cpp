/*
 * Copies a line's text and swaps each character that needs_stand_in picks for a space, so the copy
 * keeps the stored length.
 */
#include "text/layout/display_text.h"

namespace {

bool needs_stand_in(QChar c)
{
    const char16_t u = c.unicode();
    if (u == u'\t' || u == u'\r')
        return false;
    return u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0x2028 || u == 0x2029;
}

}  // namespace

QString display_text(QStringView text)
{
    QString shown = text.toString();
    for (QChar &c : shown) {
        if (needs_stand_in(c))
            c = QLatin1Char(' ');
    }
    return shown;
}
