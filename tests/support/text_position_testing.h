#pragma once

// How Qt Test prints positions and ranges when a comparison fails: "3:7" is line 3,
// column 7.

#include "text/buffer/text_position.h"

#include <QByteArray>
#include <QTest>

inline char *toString(const TextPosition &position)
{
    return qstrdup(QByteArray::number(position.line) + ':' + QByteArray::number(position.column));
}

inline char *toString(const TextRange &range)
{
    return qstrdup(QByteArray::number(range.start.line) + ':'
                   + QByteArray::number(range.start.column) + '-'
                   + QByteArray::number(range.end.line) + ':'
                   + QByteArray::number(range.end.column));
}
