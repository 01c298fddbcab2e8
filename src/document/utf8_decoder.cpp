#include "document/utf8_decoder.h"

#include "document/ill_formed_runs.h"

#ifdef EDITOR_WINDOWS_ICU
#include <icu.h>
#else
#include <unicode/ucnv.h>
#endif

#include <QString>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

using Byte = unsigned char;

bool is_continuation(Byte b)
{
    return (b & 0xC0) == 0x80;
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

// Copies the ASCII bytes from p on (p < end, *p ASCII) and counts their line feeds;
// returns where the ASCII stops. Text is mostly runs of ASCII between other characters, so
// a run is taken 16 bytes at a time where the processor allows it.
const Byte *copy_ascii(const Byte *p, const Byte *end, char16_t *&out, qsizetype &line_feeds)
{
    char16_t *o = out;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const __m128i feed = _mm_set1_epi8('\n');
    while (end - p >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        // All 16 units are stored even when fewer are ASCII: the output never runs ahead of
        // the input, so the room is there, and what follows overwrites the rest.
        _mm_storeu_si128(reinterpret_cast<__m128i *>(o), _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(o + 8), _mm_unpackhi_epi8(bytes, zero));
        const unsigned other = unsigned(_mm_movemask_epi8(bytes));
        const unsigned feeds = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, feed)));
        const int ascii = other == 0 ? 16 : std::countr_zero(other);
        // Feeds are rare within 16 bytes, and a loop needs no popcnt instruction, which
        // x86-64 does not promise (std::popcount would call a library routine).
        for (unsigned f = feeds & ((1u << ascii) - 1); f != 0; f &= f - 1)
            ++line_feeds;
        p += ascii;
        o += ascii;
        if (ascii < 16) {
            out = o;
            return p;
        }
    }
#endif
    while (p < end && *p < 0x80) {
        line_feeds += *p == '\n';
        *o++ = *p++;
    }
    out = o;
    return p;
}

// Decodes the well-formed UTF-8 from p on and returns where it stopped: at end, or at the
// first byte of a sequence that is ill-formed or cut short by end. Counts the line feeds,
// and notes a character written as a surrogate pair.
const Byte *decode_well_formed(const Byte *p, const Byte *end, char16_t *&out,
                               qsizetype &line_feeds, bool &surrogates)
{
    char16_t *o = out;
    while (p < end) {
        const Byte lead = *p;
        if (lead < 0x80) {
            p = copy_ascii(p, end, o, line_feeds);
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
            if (end - p < 4 || !valid_second(lead, p[1]) || !is_continuation(p[2]) ||
                !is_continuation(p[3]))
                break;
            const char32_t c = char32_t(((lead & 0x07) << 18) | ((p[1] & 0x3F) << 12) |
                                        ((p[2] & 0x3F) << 6) | (p[3] & 0x3F));
            *o++ = QChar::highSurrogate(c);
            *o++ = QChar::lowSurrogate(c);
            surrogates = true;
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

Utf8Decoder::Utf8Decoder(IllFormedRuns *ill_formed) : ill_formed_(ill_formed) {}
Utf8Decoder::~Utf8Decoder() = default;

char16_t *Utf8Decoder::decode(QByteArrayView bytes, char16_t *out)
{
    const Byte *p = reinterpret_cast<const Byte *>(bytes.data());
    const Byte *const end = p + bytes.size();
    char16_t *const begin = out;
    // Where the last run kept from these bytes ends, in the bytes and in the text.
    const Byte *kept_end = nullptr;
    char16_t *kept_end_out = nullptr;
    for (;;) {
        p = decode_well_formed(p, end, out, shape_.line_feeds, shape_.has_surrogates);
        if (p == end) {
            units_written_ += out - begin;
            return out;
        }
        char16_t *const from = out;
        const Byte *const ill_formed = p;
        p = reinterpret_cast<const Byte *>(decode_ill_formed(
            reinterpret_cast<const char *>(p), reinterpret_cast<const char *>(end), out));
        if (ill_formed_ != nullptr) {
            if (!all_replaced(QStringView(from, out))) {
                kept_end = nullptr;
            } else {
                const bool joined = kept_end != nullptr && joins_runs(kept_end, ill_formed);
                const Byte *const first = joined ? kept_end : ill_formed;
                char16_t *const first_out = joined ? kept_end_out : from;
                keep(units_written_ + (first_out - begin), out - first_out,
                     QByteArrayView(first, p));
                kept_end = p;
                kept_end_out = out;
            }
        }
        // Only U+FFFD comes from an ill-formed sequence and the continuation bytes after
        // it, but the shape must hold whatever the fallback wrote.
        const TextShape written = shape_of(QStringView(from, out));
        shape_.line_feeds += written.line_feeds;
        shape_.has_surrogates |= written.has_surrogates;
    }
}

// ICU turns an ill-formed sequence and the continuation bytes after it into U+FFFDs alone;
// Qt's fallback may keep characters, and then nothing is kept.
bool Utf8Decoder::all_replaced(QStringView written)
{
    return !written.isEmpty() && std::all_of(written.begin(), written.end(), [](QChar c) {
        return c == QChar::ReplacementCharacter;
    });
}

// Text that is not UTF-8 mixes ill-formed bytes with bytes that happen to be well-formed (in
// GBK, a lead byte C2..DF before a trail byte 80..BF, and ASCII), so a run is taken on
// across a short well-formed gap on the same line: the gap's bytes cost less than the
// record of a run of its own (about 40 bytes), and GBK text then keeps about one run a line
// instead of one for every few characters.
bool Utf8Decoder::joins_runs(const unsigned char *gap, const unsigned char *gap_end)
{
    constexpr qsizetype longest_gap = 32;
    return gap_end - gap <= longest_gap && std::memchr(gap, '\n', size_t(gap_end - gap)) == nullptr;
}

void Utf8Decoder::keep(qint64 offset, qsizetype units, QByteArrayView bytes)
{
    if (units <= INT_MAX && bytes.size() <= INT_MAX)
        ill_formed_->add(offset, int(units), bytes);
}

qsizetype Utf8Decoder::sequence_length(QByteArrayView bytes)
{
    const auto *b = reinterpret_cast<const Byte *>(bytes.data());
    const qsizetype size = bytes.size();
    const Byte lead = b[0];
    int needed = 0;  // continuation bytes after the lead
    if (lead >= 0xC2 && lead <= 0xDF)
        needed = 1;
    else if (lead >= 0xE0 && lead <= 0xEF)
        needed = 2;
    else if (lead >= 0xF0 && lead <= 0xF4)
        needed = 3;
    if (needed == 0 || size < 2 || !valid_second(lead, b[1]))
        return 1;
    qsizetype length = 2;
    while (length <= needed && length < size && is_continuation(b[length]))
        ++length;
    return length;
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
        ucnv_toUnicode(converter_.get(), &target, target + (stop - from), &source, stop, nullptr,
                       true, &status);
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
