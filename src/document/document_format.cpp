#include "document/document_format.h"

#include "document/ill_formed_bytes.h"
#include "document/utf8_decoder.h"
#include "text/buffer/code_points.h"
#include "text/buffer/text_buffer.h"

#include <algorithm>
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

// Whether bytes are still what the stretch of text came from: each character the bytes
// that decoding them alone gives it, a U+FFFD a maximal subpart of an ill-formed sequence
// (or EF BF BD), any other character its own UTF-8. The entries follow every edit, so this
// always holds; it costs about as much as writing the stretch.
bool came_from(QStringView stretch, QByteArrayView bytes)
{
    qsizetype at = 0;
    for (qsizetype i = 0; i < stretch.size();) {
        if (at == bytes.size())
            return false;
        const qsizetype length = Utf8Decoder::sequence_length(bytes.sliced(at));
        const qsizetype next = next_code_point(stretch, i);
        if (stretch[i] == QChar::ReplacementCharacter) {
            if (length > 3)
                return false;
        } else {
            char own[4];
            const char *const own_end =
                append_utf8(own, stretch.sliced(i, next - i), LineEnding::lf);
            if (bytes.sliced(at, length) != QByteArrayView(own, own_end))
                return false;
        }
        at += length;
        i = next;
    }
    return at == bytes.size();
}

// Writes a line that holds stretches kept from the file: each entry on the line, from next
// on, writes its bytes in place of its characters, and next moves past them. No character
// stands for more bytes than its own UTF-8 takes (a U+FFFD for at most three), so the room
// suffices.
char *append_line_with_kept_bytes(char *out, const TextBuffer &buffer, int line,
                                  const IllFormedBytes &ill_formed, size_t &next,
                                  LineEnding line_ending)
{
    const std::vector<IllFormedBytes::Entry> &entries = ill_formed.entries();
    const QStringView text = buffer.line_text(line);
    const bool surrogates = buffer.line_has_surrogates(line);
    qsizetype written = 0;  // UTF-16 index up to which the line is written
    int written_column = 0;
    for (; next < entries.size() && entries[next].start.line == line; ++next) {
        const IllFormedBytes::Entry &entry = entries[next];
        if (entry.start.column < written_column)
            continue;
        const qsizetype from =
            surrogates ? written + utf16_index_of_column(text.sliced(written),
                                                         entry.start.column - written_column)
                       : qsizetype(entry.start.column);
        if (from > text.size())
            break;
        const qsizetype to = surrogates
                                 ? from + utf16_index_of_column(text.sliced(from), entry.count)
                                 : std::min(from + entry.count, text.size());
        out = append_utf8(out, text.sliced(written, from - written), line_ending);
        const QStringView stretch = text.sliced(from, to - from);
        const QByteArrayView bytes = ill_formed.bytes(entry);
        if (came_from(stretch, bytes)) {
            std::memcpy(out, bytes.data(), size_t(bytes.size()));
            out += bytes.size();
        } else {
            out = append_utf8(out, stretch, line_ending);
        }
        written = to;
        written_column = entry.start.column + entry.count;
    }
    return append_utf8(out, text.sliced(written), line_ending);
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

QByteArray encode_document(const TextBuffer &buffer, LineEnding line_ending,
                           const IllFormedBytes *ill_formed)
{
    qsizetype units = 0;
    for (int line = 1; line <= buffer.line_count(); ++line)
        units += buffer.line_text(line).size() + 1;
    QByteArray bytes(utf8_capacity(units, line_ending), Qt::Uninitialized);
    char *out = bytes.data();
    const size_t kept = ill_formed != nullptr ? ill_formed->entries().size() : 0;
    size_t next = 0;  // the first entry not yet written
    for (int line = 1; line <= buffer.line_count(); ++line) {
        const QString &text = buffer.line_text(line);
        while (next < kept && ill_formed->entries()[next].start.line < line)
            ++next;  // cannot be, as the entries follow the text; written as they stand
        if (next < kept && ill_formed->entries()[next].start.line == line)
            out = append_line_with_kept_bytes(out, buffer, line, *ill_formed, next, line_ending);
        else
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
