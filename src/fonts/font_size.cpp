#include "fonts/font_size.h"

#include "rules/white_space.h"

#include <QChar>

#ifdef EDITOR_WINDOWS_ICU
#include <icu.h>
#else
#include <unicode/uchar.h>
#endif

#include <algorithm>

namespace {

// ICU's character data rather than QChar's: Qt 6.4's tables predate Unicode 15, whose
// digits (Kawi, Nag Mundari) ICU 72 knows.
bool is_decimal_digit(char32_t c)
{
    return u_charType(UChar32(c)) == U_DECIMAL_DIGIT_NUMBER;
}

}  // namespace

FontSizeEntry parse_font_size(QStringView text)
{
    const QStringView digits = trimmed(text);
    if (digits.isEmpty())
        return {};
    int value = 0;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        char32_t c = digits[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < digits.size() && digits[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(digits[i], digits[i + 1]);
            ++i;
        }
        // A lone surrogate is a code point of its own, of no digit category.
        if (!is_decimal_digit(c))
            return {};
        // value stays at most max_font_size, so value * 10 + 9 cannot overflow, and once
        // positive it never falls back to zero.
        value = std::min(value * 10 + u_charDigitValue(UChar32(c)), max_font_size);
    }
    if (value == 0)
        return {FontSizeEntry::Kind::zero, 0};
    return {FontSizeEntry::Kind::size, value};
}
