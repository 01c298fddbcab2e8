#pragma once

#include <QStringView>

// The editor's own white space: exactly these 29 characters. QChar::isSpace differs (it
// lacks U+001C to U+001F), and U+200B, U+FEFF and U+180E are deliberately not in the set.
constexpr bool is_white_space(char32_t c)
{
    return (c >= 0x0009 && c <= 0x000D) || (c >= 0x001C && c <= 0x0020) || c == 0x0085 ||
           c == 0x00A0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
           c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Index of the first UTF-16 unit that is not white space, or text.size() if there is none.
// Every white-space character is a single unit outside the surrogate range, so trimming
// by units is trimming by code points, and a lone surrogate is never white space.
qsizetype leading_white_space(QStringView text);
// Number of white-space units at the end of text.
qsizetype trailing_white_space(QStringView text);

// text without the white space at either end; white space only trims to empty.
QStringView trimmed(QStringView text);
