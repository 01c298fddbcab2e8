// Decoding any bytes never fails, never yields a lone surrogate, and gives exactly what
// ICU's converter gives for the whole input at once, also when the file is read and
// decoded in pieces, where the line feeds and surrogates the decoder counts on the way are
// those of its text; well-formed UTF-8 comes back byte for byte when encoded again.
#include "document/document_format.h"
#include "document/document_reading.h"

#ifdef EDITOR_WINDOWS_ICU
#include <icu.h>
#else
#include <unicode/ucnv.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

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
// bytes, and with reads that stop short.
QString decoded_in_pieces(QByteArrayView bytes, qsizetype piece)
{
    qsizetype at = 0;
    const auto read = [&](char *to, qint64 max) {
        const qsizetype count = std::min<qsizetype>({qsizetype(max), bytes.size() - at, 1 + at % 7});
        std::memcpy(to, bytes.data() + at, size_t(count));
        at += count;
        return qint64(count);
    };
    TextShape shape{-1, false};
    const std::optional<QString> text = decode_in_pieces(read, bytes.size() / 2, piece, &shape);
    if (!text || shape != shape_of(*text))
        std::abort();
    return *text;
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
    if (has_lone_surrogate(text))
        std::abort();
    if (!text.contains(QChar(0xFFFD))) {
        // No replacement means the input was well-formed: it must come back unchanged.
        if (encode_document(text, LineEnding::lf) != bytes)
            std::abort();
    }
    // Decoding again what was encoded is stable.
    const QByteArray encoded = encode_document(text, LineEnding::lf);
    if (decode_document(encoded) != text)
        std::abort();
    return 0;
}
