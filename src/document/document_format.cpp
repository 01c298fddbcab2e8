#include "document/document_format.h"

#ifdef EDITOR_WINDOWS_ICU
#include <icu.h>
#else
#include <unicode/ucnv.h>
#endif

#include <memory>

namespace {

struct ConverterCloser
{
    void operator()(UConverter *converter) const { ucnv_close(converter); }
};

bool is_ascii(QByteArrayView bytes)
{
    for (const char byte : bytes) {
        if (static_cast<unsigned char>(byte) >= 0x80)
            return false;
    }
    return true;
}

// UTF-8 has no form for a lone surrogate; Qt would write "?", the Unicode Standard
// recommends U+FFFD, which reads back as the same character.
QString with_lone_surrogates_replaced(QStringView text)
{
    QString replaced = text.toString();
    for (qsizetype i = 0; i < replaced.size(); ++i) {
        const QChar c = replaced[i];
        if (c.isHighSurrogate() && i + 1 < replaced.size() && replaced[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            replaced[i] = QChar::ReplacementCharacter;
    }
    return replaced;
}

QByteArray utf8(QStringView text)
{
    return text.isValidUtf16() ? text.toUtf8() : with_lone_surrogates_replaced(text).toUtf8();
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
    // ASCII decodes to itself, and most files are ASCII.
    if (is_ascii(bytes))
        return QString::fromLatin1(bytes);

    // ICU's UTF-8 converter needs no data and fails only when memory runs out; Qt's decoder
    // is then the fallback, which keeps every well-formed character.
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UConverter, ConverterCloser> converter(ucnv_open("UTF-8", &status));
    if (U_FAILURE(status))
        return QString::fromUtf8(bytes);

    // Every byte yields at most one UTF-16 unit: a four-byte sequence yields two, and each
    // maximal subpart of an ill-formed sequence, one byte or more, yields one U+FFFD.
    QString text(bytes.size(), Qt::Uninitialized);
    UChar *target = reinterpret_cast<UChar *>(text.data());
    UChar *const target_start = target;
    const char *source = bytes.data();
    // The whole input in one call, flushed, so that a sequence cut short at the end also
    // becomes U+FFFD instead of being held back for more input.
    ucnv_toUnicode(converter.get(), &target, target + text.size(), &source, source + bytes.size(),
                   nullptr, true, &status);
    if (U_FAILURE(status))
        return QString::fromUtf8(bytes);
    text.truncate(target - target_start);
    return text;
}

QByteArray encode_document(QStringView text, LineEnding line_ending)
{
    if (line_ending == LineEnding::lf)
        return utf8(text);

    QString converted;
    converted.reserve(text.size() + text.count(u'\n'));
    qsizetype done = 0;
    for (qsizetype i = text.indexOf(u'\n'); i >= 0; i = text.indexOf(u'\n', i + 1)) {
        converted.append(text.mid(done, i - done));
        if (i == 0 || text[i - 1] != u'\r')
            converted.append(u'\r');
        converted.append(u'\n');
        done = i + 1;
    }
    converted.append(text.mid(done));
    return utf8(converted);
}
