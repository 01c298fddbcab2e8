/*
 * Scans inward from each end by UTF-16 units with is_white_space; trimmed slices between the two
 * counts.
 */
#include "rules/white_space.h"

qsizetype leading_white_space(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && is_white_space(text[i].unicode()))
        ++i;
    return i;
}

qsizetype trailing_white_space(QStringView text)
{
    qsizetype i = text.size();
    while (i > 0 && is_white_space(text[i - 1].unicode()))
        --i;
    return text.size() - i;
}

QStringView trimmed(QStringView text)
{
    const qsizetype start = leading_white_space(text);
    // Text that is all white space returns here, since the trailing scan would count the same
    // units again and give a negative length.
    if (start == text.size())
        return {};
    return text.sliced(start, text.size() - start - trailing_white_space(text));
}
