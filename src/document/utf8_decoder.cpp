#include "document/utf8_decoder.h"

#include "document/ill_formed_runs.h"

#ifdef EDITOR_WINDOWS_ICU
#include <icu.h>
#else
#include <unicode/ucnv.h>
#endif

#include <QString>

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
// SSSE3 is chosen at run time; x86-64 promises only SSE2. The target attribute is GCC's and
// Clang's.
#if (defined(__x86_64__) || defined(_M_X64)) && defined(__GNUC__)
#include <tmmintrin.h>
#define EDITOR_UTF8_BLOCKS 1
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

#ifdef EDITOR_UTF8_BLOCKS
// Chinese text mixes characters of three bytes with short runs of ASCII, so neither a loop
// of one character nor the ASCII path gets far. A block of 16 bytes holding characters of
// one to three bytes is validated and decoded at once: each byte is decoded as though it led
// a character, and the units at the leads are then packed together with a shuffle.
// Characters of four bytes, rare in any text, are left to the plain loop.

// For each mask of the 8 units of a half block, the shuffle that packs the units it selects,
// and their number.
struct UnitPacking
{
    alignas(16) unsigned char shuffle[16];
    unsigned char count;
};

constexpr std::array<UnitPacking, 256> unit_packings()
{
    std::array<UnitPacking, 256> packings{};
    for (unsigned mask = 0; mask < 256; ++mask) {
        UnitPacking &packing = packings[mask];
        int count = 0;
        for (int unit = 0; unit < 8; ++unit) {
            if ((mask >> unit & 1) != 0) {
                packing.shuffle[2 * count] = static_cast<unsigned char>(2 * unit);
                packing.shuffle[2 * count + 1] = static_cast<unsigned char>(2 * unit + 1);
                ++count;
            }
        }
        for (int byte = 2 * count; byte < 16; ++byte)
            packing.shuffle[byte] = 0x80;  // zero
        packing.count = static_cast<unsigned char>(count);
    }
    return packings;
}

constexpr std::array<UnitPacking, 256> packings = unit_packings();

unsigned mask_of(__m128i lanes)
{
    return unsigned(_mm_movemask_epi8(lanes));
}

__m128i bytes_of(char byte)
{
    return _mm_set1_epi8(byte);
}

// shifted holds bytes ^ 0x80, which maps 00..FF in order onto signed -128..127.
__m128i at_least(__m128i shifted, int byte)
{
    return _mm_cmpgt_epi8(shifted, bytes_of(static_cast<char>((byte - 1) ^ 0x80)));
}

// Where mask is set, the bytes of chosen, elsewhere those of other.
__m128i select(__m128i mask, __m128i chosen, __m128i other)
{
    return _mm_or_si128(_mm_and_si128(mask, chosen), _mm_andnot_si128(mask, other));
}

__attribute__((target("ssse3"))) char16_t *pack_units(__m128i units, unsigned mask, char16_t *o)
{
    const UnitPacking &packing = packings[mask];
    const __m128i shuffle = _mm_load_si128(reinterpret_cast<const __m128i *>(packing.shuffle));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(o), _mm_shuffle_epi8(units, shuffle));
    return o + packing.count;
}

// The bytes a block takes: 16, less a character that runs past the block.
int bytes_taken(const Byte *p)
{
    return 16 - 2 * (p[14] >= 0xE0) - (p[15] >= 0xC0);
}

// Decodes the 16 bytes at p (with at least 18 readable, since a character may run past
// the block) when they hold only well-formed characters of one to three bytes, and
// returns how many bytes it took, or 0 when the block needs the plain loop. Writes up to
// 16 units at o.
__attribute__((target("ssse3"))) inline int decode_block(const Byte *p, char16_t *&o,
                                                         qsizetype &line_feeds)
{
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 1));
    const __m128i third = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 2));
    const __m128i shifted = _mm_xor_si128(bytes, bytes_of(static_cast<char>(0x80)));
    const unsigned other = mask_of(bytes);
    const unsigned from_c0 = mask_of(at_least(shifted, 0xC0));
    const unsigned from_c2 = mask_of(at_least(shifted, 0xC2));
    const __m128i is_lead3 = at_least(shifted, 0xE0);
    const unsigned lead3 = mask_of(is_lead3);
    const unsigned from_f0 = mask_of(at_least(shifted, 0xF0));
    // Overlong C0 and C1, lead bytes F0..FF, and continuation bytes out of place: one must
    // follow each lead byte C2..EF, a second one each E0..EF, and no other byte.
    if (((from_c0 & ~from_c2) | from_f0) != 0 ||
        (((from_c2 << 1) | (lead3 << 2)) & 0xFFFF) != (other & ~from_c0))
        return 0;
    // E0 needs a second byte of A0..BF (no overlong form), ED one of 80..9F (no surrogate).
    const __m128i high_second =
        at_least(_mm_xor_si128(next, bytes_of(static_cast<char>(0x80))), 0xA0);
    const __m128i overlong =
        _mm_andnot_si128(high_second, _mm_cmpeq_epi8(bytes, bytes_of(static_cast<char>(0xE0))));
    const __m128i surrogate =
        _mm_and_si128(high_second, _mm_cmpeq_epi8(bytes, bytes_of(static_cast<char>(0xED))));
    if (mask_of(_mm_or_si128(overlong, surrogate)) != 0)
        return 0;
    const int taken = bytes_taken(p);
    const unsigned taken_mask = (1u << taken) - 1;
    const unsigned leads = (~other | from_c2) & taken_mask;
    const unsigned feeds = mask_of(_mm_cmpeq_epi8(bytes, bytes_of('\n'))) & taken_mask;
    line_feeds += packings[feeds & 0xFF].count + packings[feeds >> 8].count;
    // The units as though each byte led a character, in a low and a high byte:
    // 110aaabb 10cccccc is 00000aaa bbcccccc, 1110aaaa 10bbbbcc 10dddddd is aaaabbbb ccdddddd.
    // The low byte takes its bits from the last two bytes of a character of two or three.
    const __m128i multi = _mm_cmplt_epi8(bytes, _mm_setzero_si128());
    const __m128i last_but_one = select(is_lead3, next, bytes);
    const __m128i last = select(is_lead3, third, next);
    const __m128i low_multi = _mm_or_si128(
        _mm_and_si128(_mm_slli_epi16(last_but_one, 6), bytes_of(static_cast<char>(0xC0))),
        _mm_and_si128(last, bytes_of(0x3F)));
    const __m128i low = select(multi, low_multi, bytes);
    const __m128i high3 =
        _mm_or_si128(_mm_and_si128(_mm_slli_epi16(bytes, 4), bytes_of(static_cast<char>(0xF0))),
                     _mm_and_si128(_mm_srli_epi16(next, 2), bytes_of(0x0F)));
    const __m128i high2 = _mm_and_si128(_mm_srli_epi16(bytes, 2), bytes_of(0x07));
    const __m128i high = _mm_and_si128(multi, select(is_lead3, high3, high2));
    o = pack_units(_mm_unpacklo_epi8(low, high), leads & 0xFF, o);
    o = pack_units(_mm_unpackhi_epi8(low, high), leads >> 8, o);
    return taken;
}

// Decodes blocks from p on while they hold only well-formed characters of one to three
// bytes, and returns where it stopped.
__attribute__((target("ssse3"))) const Byte *
decode_blocks_ssse3(const Byte *p, const Byte *end, char16_t *&out, qsizetype &line_feeds)
{
    char16_t *o = out;
    qsizetype feeds = 0;
    while (end - p >= 18) {
        const int taken = decode_block(p, o, feeds);
        if (taken == 0)
            break;
        p += taken;
    }
    out = o;
    line_feeds += feeds;
    return p;
}

bool blocks_supported()
{
    static const bool supported = __builtin_cpu_supports("ssse3");
    return supported;
}
#endif

bool blocks_allowed = true;

const Byte *decode_blocks(const Byte *p, const Byte *end, char16_t *&o, qsizetype &line_feeds)
{
#ifdef EDITOR_UTF8_BLOCKS
    if (blocks_allowed && blocks_supported())
        return decode_blocks_ssse3(p, end, o, line_feeds);
#else
    (void)end;
    (void)o;
    (void)line_feeds;
#endif
    return p;
}

// Decodes the well-formed UTF-8 from p on and returns where it stopped: at end, or at the
// first byte of a sequence that is ill-formed or cut short by end. Counts the line feeds,
// and notes a character written as a surrogate pair.
const Byte *decode_well_formed(const Byte *p, const Byte *end, char16_t *&out,
                               qsizetype &line_feeds, bool &surrogates)
{
    char16_t *o = out;
    // Where the blocks last gave up: the plain loop takes the next 16 bytes before they
    // are tried again, so that text they cannot take costs little more.
    const Byte *plain_until = p;
    while (p < end) {
        if (*p >= 0x80 && p >= plain_until) {
            p = decode_blocks(p, end, o, line_feeds);
            plain_until = p + std::min<qsizetype>(16, end - p);
            if (p == end)
                break;
        }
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

void Utf8Decoder::set_block_decoding(bool allowed)
{
    blocks_allowed = allowed;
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
