// Decoding any bytes never fails and never yields a lone surrogate; well-formed UTF-8
// comes back byte for byte when encoded again.
#include "document/document_format.h"

#include <QStringDecoder>

#include <cstdint>
#include <cstdlib>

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    const QString text = decode_document(bytes);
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
