#include "document/utf8_decoder.h"

#ifdef EDITOR_WINDOWS_ICU
#include <icu.h>
#else
#include <unicode/ucnv.h>
#endif

#include <QString>

#include <cstring>

namespace {

using Byte = unsigned char;

bool is_continuation(Byte b)
{
    return (b & 0xC0) == 0x80;
}

// True when the eight bytes at p are all ASCII.
bool eight_ascii(const Byte *p)
{
    quint64 bytes;
    std::memcpy(&bytes, p, sizeof bytes);
    return (bytes & 0x8080808080808080ULL) == 0;
}

// The valid range of the second byte after a lead byte of three or four bytes, which rules
// out overlong forms, surrogates and code points above U+10FFFF.
bool valid_second(Byte lead, Byte second)
{
    switch (lead) {
    case 0xE0:
        return second >= 0xA0 && second <= 0xBF;
    case 0xED:
        return second >= 0x80 && second <= 0x9F;
    case 0xF0:
        return second >= 0x90 && second <= 0xBF;
    case 0xF4:
        return second >= 0x80 && second <= 0x8F;
    default:
        return is_continuation(second);
    }
}

// Decodes the well-formed UTF-8 from p on and returns where it stopped: at end, or at the
// first byte of a sequence that is ill-formed or cut short by end.
const Byte *decode_well_formed(const Byte *p, const Byte *end, char16_t *&out)
{
    char16_t *o = out;
    while (p < end) {
        if (end - p >= 8 && eight_ascii(p)) {
            for (int k = 0; k < 8; ++k)
                o[k] = p[k];
            p += 8;
            o += 8;
            continue;
        }
        const Byte lead = *p;
        if (lead < 0x80) {
            *o++ = lead;
            ++p;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            if (end - p < 2 || !is_continuation(p[1]))
                break;
            *o++ = char16_t(((lead & 0x1F) << 6) | (p[1] & 0x3F));
            p += 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            if (end - p < 3 || !valid_second(lead, p[1]) || !is_continuation(p[2]))
                break;
            *o++ = char16_t(((lead & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
            p += 3;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            if (end - p < 4 || !valid_second(lead, p[1]) || !is_continuation(p[2])
                || !is_continuation(p[3]))
                break;
            const char32_t c = char32_t(((lead & 0x07) << 18) | ((p[1] & 0x3F) << 12)
                                        | ((p[2] & 0x3F) << 6) | (p[3] & 0x3F));
            *o++ = QChar::highSurrogate(c);
            *o++ = QChar::lowSurrogate(c);
            p += 4;
        } else {
            break;
        }
    }
    out = o;
    return p;
}

}  // namespace

void Utf8Decoder::ConverterCloser::operator()(UConverter *converter) const
{
    ucnv_close(converter);
}

Utf8Decoder::Utf8Decoder() = default;
Utf8Decoder::~Utf8Decoder() = default;

char16_t *Utf8Decoder::decode(QByteArrayView bytes, char16_t *out)
{
    const Byte *p = reinterpret_cast<const Byte *>(bytes.data());
    const Byte *const end = p + bytes.size();
    for (;;) {
        p = decode_well_formed(p, end, out);
        if (p == end)
            return out;
        p = reinterpret_cast<const Byte *>(
            decode_ill_formed(reinterpret_cast<const char *>(p),
                              reinterpret_cast<const char *>(end), out));
    }
}

// Decodes with ICU from an ill-formed sequence up to the next byte that is no continuation
// byte, and returns where it stopped.
const char *Utf8Decoder::decode_ill_formed(const char *from, const char *end, char16_t *&out)
{
    const char *stop = from + 1;
    while (stop < end && is_continuation(static_cast<Byte>(*stop)))
        ++stop;
    UErrorCode status = U_ZERO_ERROR;
    if (!converter_)
        converter_.reset(ucnv_open("UTF-8", &status));
    if (U_SUCCESS(status)) {
        // Flushed, so that a sequence cut short becomes U+FFFD instead of being held back
        // for more input.
        UChar *target = reinterpret_cast<UChar *>(out);
        const char *source = from;
        ucnv_toUnicode(converter_.get(), &target, target + (stop - from), &source, stop,
                       nullptr, true, &status);
        if (U_SUCCESS(status)) {
            out = reinterpret_cast<char16_t *>(target);
            return stop;
        }
        ucnv_reset(converter_.get());
    }
    // ICU's UTF-8 converter needs no data and fails only when memory runs out; Qt's
    // decoder is then the fallback, which keeps every well-formed character.
    const QString text = QString::fromUtf8(from, stop - from);
    std::memcpy(out, text.utf16(), size_t(text.size()) * sizeof(char16_t));
    out += text.size();
    return stop;
}
