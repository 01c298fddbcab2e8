#include "fonts/font_size.h"

#include "rules/white_space.h"

#include <QChar>

#include <algorithm>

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
        if (QChar::category(c) != QChar::Number_DecimalDigit)
            return {};
        // value stays at most max_font_size, so value * 10 + 9 cannot overflow, and once
        // positive it never falls back to zero.
        value = std::min(value * 10 + QChar::digitValue(c), max_font_size);
    }
    if (value == 0)
        return {FontSizeEntry::Kind::zero, 0};
    return {FontSizeEntry::Kind::size, value};
}
