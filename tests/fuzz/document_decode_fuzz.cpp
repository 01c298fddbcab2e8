// Decoding any bytes never fails, never yields a lone surrogate, and gives exactly what
// ICU's converter gives for the whole input at once, also when the file is read and
// decoded in pieces, where the line feeds and surrogates the decoder counts on the way are
// those of its text; well-formed UTF-8 comes back byte for byte when encoded again. Any
// input comes back byte for byte when written with the bytes kept for its U+FFFDs, also
// after edits, where each character that is left is written as the bytes it came from.
// Both ways of decoding are checked: blocks of 16 bytes at once, and the plain loop alone.
#include "document/document_format.h"
#include "document/document_reading.h"
#include "document/ill_formed_bytes.h"
#include "document/utf8_decoder.h"
#include "text/buffer/text_buffer.h"

#ifdef EDITOR_WINDOWS_ICU
#include <icu.h>
#else
#include <unicode/ucnv.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

bool has_lone_surrogate(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            return true;
    }
    return false;
}

// The reference: ICU's converter over all the bytes in one call.
QString icu_decoded(QByteArrayView bytes)
{
    UErrorCode status = U_ZERO_ERROR;
    UConverter *converter = ucnv_open("UTF-8", &status);
    if (U_FAILURE(status))
        std::abort();
    QString text(bytes.size(), Qt::Uninitialized);
    UChar *target = reinterpret_cast<UChar *>(text.data());
    const char *source = bytes.data();
    ucnv_toUnicode(converter, &target, target + text.size(), &source, source + bytes.size(),
                   nullptr, true, &status);
    ucnv_close(converter);
    if (U_FAILURE(status))
        std::abort();
    text.truncate(target - reinterpret_cast<UChar *>(text.data()));
    return text;
}

// The same bytes decoded as the open command reads a file: in pieces, here of 4 to 19
// bytes, and with reads that stop short. ill_formed, if given, receives what the decoder keeps.
QString decoded_in_pieces(QByteArrayView bytes, qsizetype piece,
                          IllFormedRuns *ill_formed = nullptr)
{
    qsizetype at = 0;
    const auto read = [&](char *to, qint64 max) {
        const qsizetype count =
            std::min<qsizetype>({qsizetype(max), bytes.size() - at, 1 + at % 7});
        std::memcpy(to, bytes.data() + at, size_t(count));
        at += count;
        return qint64(count);
    };
    TextShape shape{-1, false};
    const std::optional<QString> text =
        decode_in_pieces(read, bytes.size() / 2, piece, &shape, ill_formed);
    if (!text || shape != shape_of(*text))
        std::abort();
    return *text;
}

// The bytes each character of the text came from, line feeds included: a maximal subpart
// for each U+FFFD of an ill-formed sequence, the whole sequence for any other character.
std::vector<QByteArray> bytes_of_each_character(QByteArrayView bytes)
{
    std::vector<QByteArray> characters;
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype length = Utf8Decoder::sequence_length(bytes.sliced(at));
        characters.push_back(bytes.sliced(at, length).toByteArray());
        at += length;
    }
    return characters;
}

// Decodes as the open command does, keeping the ill-formed bytes, makes a few edits drawn
// from the input and writes the text with LF: the same as the bytes of the characters that
// are left, each inserted one as UTF-8.
void check_kept_bytes(QByteArrayView bytes, qsizetype piece)
{
    IllFormedRuns runs;
    TextBuffer buffer;
    buffer.set_text(decoded_in_pieces(bytes, piece, &runs));
    IllFormedBytes kept(std::move(runs), buffer);
    QObject::connect(&buffer, &TextBuffer::edited, [&](const TextEdit &edit) { kept.apply(edit); });
    if (encode_document(buffer, LineEnding::lf, &kept) != bytes)
        std::abort();
    std::vector<QByteArray> characters = bytes_of_each_character(bytes);
    if (qint64(characters.size()) + 1 != buffer.character_count())
        std::abort();
    const QString insertions[] = {QString(), QStringLiteral("x"), QStringLiteral("\n"),
                                  QString(QChar::ReplacementCharacter),
                                  QString::fromUcs4(U"\U0001F600")};
    quint32 seed = quint32(bytes.size()) * 2654435761u;
    for (const char byte : bytes)
        seed = (seed ^ quint8(byte)) * 16777619u;
    const auto draw = [&seed](quint32 bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % bound;
    };
    for (int edit = 0; edit < 4; ++edit) {
        const quint32 size = quint32(characters.size());
        const quint32 start = draw(size + 1);
        const quint32 removed = draw(std::min<quint32>(size - start, 3) + 1);
        const QString &inserted = insertions[draw(std::size(insertions))];
        const TextPosition from = buffer.advanced({1, 0}, start);
        buffer.remove(from, buffer.advanced(from, removed));
        buffer.insert(from, inserted);
        characters.erase(characters.begin() + start, characters.begin() + start + removed);
        const std::vector<QByteArray> added = bytes_of_each_character(inserted.toUtf8());
        characters.insert(characters.begin() + start, added.begin(), added.end());
    }
    QByteArray expected;
    for (const QByteArray &character : characters)
        expected += character;
    if (encode_document(buffer, LineEnding::lf, &kept) != expected)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    const QString text = decode_document(bytes);
    if (text != icu_decoded(bytes))
        std::abort();
    if (size > 0 && decoded_in_pieces(bytes, 4 + data[0] % 16) != text)
        std::abort();
    // Blocks of 16 bytes decoded at once, where the processor can, and the plain loop alone
    // must agree; everything else here takes the blocks.
    Utf8Decoder::set_block_decoding(false);
    const bool plain_agrees = decode_document(bytes) == text &&
                              (size == 0 || decoded_in_pieces(bytes, 4 + data[0] % 16) == text);
    Utf8Decoder::set_block_decoding(true);
    if (!plain_agrees)
        std::abort();
    if (has_lone_surrogate(text))
        std::abort();
    if (!text.contains(QChar(0xFFFD))) {
        // No replacement means the input was well-formed: it must come back unchanged.
        if (encode_document(text, LineEnding::lf) != bytes)
            std::abort();
    }
    check_kept_bytes(bytes, 4 + (size > 0 ? data[0] % 16 : 0));
    // Decoding again what was encoded is stable.
    const QByteArray encoded = encode_document(text, LineEnding::lf);
    if (decode_document(encoded) != text)
        std::abort();
    return 0;
}
