/*
 * Both functions step through the text with next_code_point, so a surrogate pair counts once; a
 * column past the end yields text.size().
 */
#include "text/buffer/code_points.h"

int code_point_count(QStringView text)
{
    int count = 0;
    for (qsizetype i = 0; i < text.size(); i = next_code_point(text, i))
        ++count;
    return count;
}

qsizetype utf16_index_of_column(QStringView text, int column)
{
    qsizetype i = 0;
    for (int c = 0; c < column && i < text.size(); ++c)
        i = next_code_point(text, i);
    return i;
}
