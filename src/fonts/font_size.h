#pragma once

#include <QStringView>

// Larger sizes are applied as this one: from 13,227 pt on, Qt 6.4 overflows DejaVu line heights.
inline constexpr int max_font_size = 13000;

// What the size dialog's entry says.
struct FontSizeEntry
{
    enum class Kind { not_a_number, zero, size };
    Kind kind = Kind::not_a_number;
    // For Kind::size, the number written, capped at max_font_size.
    int size = 0;

    friend bool operator==(const FontSizeEntry &, const FontSizeEntry &) = default;
};

// Reads the entry, trimmed, as decimal digits of any script (general category Nd, digits
// outside the BMP included), leading zeros allowed. Any number of digits is read without
// overflow: the value saturates at max_font_size.
FontSizeEntry parse_font_size(QStringView text);
