#include "document/document_format.h"

#include "document/utf8_decoder.h"
#include "text/buffer/text_buffer.h"

#include <cstring>

namespace {

// True when the four UTF-16 units at p are all ASCII.
bool four_ascii_units(const char16_t *p)
{
    quint64 units;
    std::memcpy(&units, p, sizeof units);
    return (units & 0xFF80FF80FF80FF80ULL) == 0;
}

// Room for the UTF-8 of units UTF-16 units: at most three bytes a unit, or four for a line
// feed that gains a carriage return.
qsizetype utf8_capacity(qsizetype units, LineEnding line_ending)
{
    return units * (line_ending == LineEnding::crlf ? 4 : 3);
}

// Writes text as UTF-8 at out, with the line ending applied on the way, and returns the end.
// UTF-8 has no form for a lone surrogate; Qt would write "?", the Unicode Standard
// recommends U+FFFD, which reads back as the same character.
char *append_utf8(char *out, QStringView text, LineEnding line_ending)
{
    const bool crlf = line_ending == LineEnding::crlf;
    const char16_t *const begin = text.utf16();
    const char16_t *const end = begin + text.size();
    for (const char16_t *p = begin; p < end;) {
        if (!crlf && end - p >= 4 && four_ascii_units(p)) {
            for (int k = 0; k < 4; ++k)
                *out++ = char(p[k]);
            p += 4;
            continue;
        }
        char32_t c = *p++;
        if (c < 0x80) {
            if (crlf && c == u'\n' && (p - 1 == begin || p[-2] != u'\r'))
                *out++ = '\r';
            *out++ = char(c);
            continue;
        }
        if (c < 0x800) {
            *out++ = char(0xC0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3F));
            continue;
        }
        if (QChar::isHighSurrogate(c) && p < end && QChar::isLowSurrogate(*p)) {
            c = QChar::surrogateToUcs4(char16_t(c), *p++);
            *out++ = char(0xF0 | (c >> 18));
            *out++ = char(0x80 | ((c >> 12) & 0x3F));
        } else {
            if (QChar::isSurrogate(c))
                c = QChar::ReplacementCharacter;
            *out++ = char(0xE0 | (c >> 12));
        }
        *out++ = char(0x80 | ((c >> 6) & 0x3F));
        *out++ = char(0x80 | (c & 0x3F));
    }
    return out;
}

}  // namespace

LineEnding platform_line_ending()
{
#ifdef Q_OS_WIN
    return LineEnding::crlf;
#else
    return LineEnding::lf;
#endif
}

QString decode_document(QByteArrayView bytes)
{
    // Every byte yields at most one UTF-16 unit: a four-byte sequence yields two, and each
    // maximal subpart of an ill-formed sequence, one byte or more, yields one U+FFFD.
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t *const start = reinterpret_cast<char16_t *>(text.data());
    text.truncate(Utf8Decoder().decode(bytes, start) - start);
    return text;
}

QByteArray encode_document(QStringView text, LineEnding line_ending)
{
    QByteArray bytes(utf8_capacity(text.size(), line_ending), Qt::Uninitialized);
    bytes.truncate(append_utf8(bytes.data(), text, line_ending) - bytes.data());
    return bytes;
}

QByteArray encode_document(const TextBuffer &buffer, LineEnding line_ending)
{
    qsizetype units = 0;
    for (int line = 1; line <= buffer.line_count(); ++line)
        units += buffer.line_text(line).size() + 1;
    QByteArray bytes(utf8_capacity(units, line_ending), Qt::Uninitialized);
    char *out = bytes.data();
    for (int line = 1; line <= buffer.line_count(); ++line) {
        const QString &text = buffer.line_text(line);
        out = append_utf8(out, text, line_ending);
        if (line == buffer.line_count())
            break;
        if (line_ending == LineEnding::crlf && !text.endsWith(QLatin1Char('\r')))
            *out++ = '\r';
        *out++ = '\n';
    }
    bytes.truncate(out - bytes.data());
    return bytes;
}
