// The size entry never crashes or overflows, and agrees with a simple reading of ASCII
// digits: positive numbers saturate at the maximum, zeros are zero, anything else is not
// a number.
#include "fonts/font_size.h"
#include "rules/white_space.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QString entry(qsizetype(size / 2), Qt::Uninitialized);
    std::memcpy(entry.data(), data, (size / 2) * 2);
    const FontSizeEntry parsed = parse_font_size(entry);
    if (parsed.kind == FontSizeEntry::Kind::size
        && (parsed.size < 1 || parsed.size > max_font_size))
        std::abort();

    // The same digits in ASCII must read the same.
    const QStringView core = trimmed(entry);
    QByteArray ascii;
    for (char32_t c : core.toUcs4()) {
        if (!QChar::isDigit(c))
            return 0;
        ascii += char('0' + QChar::digitValue(c));
    }
    if (ascii.isEmpty())
        return 0;
    qint64 value = 0;
    for (char digit : ascii)
        value = std::min<qint64>(value * 10 + (digit - '0'), qint64(max_font_size) + 1);
    const FontSizeEntry reference =
        value == 0 ? FontSizeEntry{FontSizeEntry::Kind::zero, 0}
                   : FontSizeEntry{FontSizeEntry::Kind::size, int(std::min<qint64>(value, max_font_size))};
    if (parse_font_size(QString::fromLatin1(ascii)).kind != reference.kind
        || parsed.kind != reference.kind
        || (reference.kind == FontSizeEntry::Kind::size && parsed.size != reference.size))
        std::abort();
    return 0;
}
