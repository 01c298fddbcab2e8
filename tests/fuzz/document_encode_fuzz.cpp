// Encoding any text, lone surrogates included, gives well-formed UTF-8 that decodes to the
// text (each lone surrogate as U+FFFD); on CR LF every line feed ends up after exactly one
// carriage return that the text did not already hold; a buffer encodes as its whole text.
#include "document/document_format.h"
#include "text/buffer/text_buffer.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QString text(qsizetype(size / 2), Qt::Uninitialized);
    std::memcpy(text.data(), data, (size / 2) * 2);
    for (QChar &c : text) {
        // Bias towards the characters that the rule treats specially.
        if (c.unicode() % 7 == 0)
            c = QChar(u'\n');
        else if (c.unicode() % 11 == 0)
            c = QChar(u'\r');
    }

    QString expected = text;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        if (expected[i].isHighSurrogate() && i + 1 < expected.size() &&
            expected[i + 1].isLowSurrogate())
            ++i;
        else if (expected[i].isSurrogate())
            expected[i] = QChar(0xFFFD);
    }
    const QByteArray lf = encode_document(text, LineEnding::lf);
    if (decode_document(lf) != expected)
        std::abort();

    QByteArray crlf_expected;
    for (qsizetype i = 0; i < lf.size(); ++i) {
        if (lf[i] == '\n' && (i == 0 || lf[i - 1] != '\r'))
            crlf_expected += '\r';
        crlf_expected += lf[i];
    }
    if (encode_document(text, LineEnding::crlf) != crlf_expected)
        std::abort();

    // The buffer's line-by-line encoding equals that of its whole text: the terminating line
    // feed that the buffer adds is not written.
    TextBuffer buffer;
    buffer.set_text(text);
    for (LineEnding ending : {LineEnding::lf, LineEnding::crlf}) {
        if (encode_document(buffer, ending) != encode_document(text, ending))
            std::abort();
    }
    return 0;
}
