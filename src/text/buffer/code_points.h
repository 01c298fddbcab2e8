#pragma once

#include <QStringView>

// Code points in UTF-16 text: the one place that knows a surrogate pair is one character.
// A lone surrogate counts as one character, as it does in the columns of a TextBuffer.

// Whether index falls between the two halves of a surrogate pair.
constexpr bool splits_pair(QStringView text, qsizetype index)
{
    return index > 0 && index < text.size() && text[index - 1].isHighSurrogate() &&
           text[index].isLowSurrogate();
}

// The index just after the code point that starts at index (index < text.size()).
constexpr qsizetype next_code_point(QStringView text, qsizetype index)
{
    return splits_pair(text, index + 1) ? index + 2 : index + 1;
}

// The index where the code point that ends at index starts (index > 0).
constexpr qsizetype previous_code_point(QStringView text, qsizetype index)
{
    return splits_pair(text, index - 1) ? index - 2 : index - 1;
}

// Number of code points in text.
int code_point_count(QStringView text);

// The UTF-16 index of the given code-point column, at most the end of the text.
qsizetype utf16_index_of_column(QStringView text, int column);
