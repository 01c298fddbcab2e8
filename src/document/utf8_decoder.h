#pragma once

#include "text/buffer/shared_lines.h"

#include <QByteArrayView>

#include <memory>

class IllFormedRuns;
struct UConverter;

// Decodes UTF-8 into UTF-16 exactly as ICU's converter does: one U+FFFD for each maximal
// subpart of an ill-formed sequence, a byte-order mark kept as U+FEFF. Well-formed input
// takes a plain loop that validates and converts in one pass; ICU decodes only an ill-formed
// sequence with the continuation bytes (80..BF) after it. That gives ICU's result
// everywhere: a byte that is no continuation byte can never extend a sequence, so ICU too
// ends the sequence before it and starts afresh there.
class Utf8Decoder
{
public:
    // ill_formed, if given, receives each run of text that holds U+FFFDs from ill-formed
    // bytes, with its bytes; well-formed input adds nothing to it and costs nothing more.
    explicit Utf8Decoder(IllFormedRuns *ill_formed = nullptr);
    ~Utf8Decoder();
    Utf8Decoder(const Utf8Decoder &) = delete;
    Utf8Decoder &operator=(const Utf8Decoder &) = delete;

    // Writes the UTF-16 of bytes at out, which has room for bytes.size() units (no byte
    // yields more than one unit), and returns the end of what was written. The bytes are
    // taken as complete: a sequence cut short at their end becomes U+FFFD. To decode a file
    // in pieces, cut it just before a byte that is no continuation byte.
    char16_t *decode(QByteArrayView bytes, char16_t *out);
    // The line feeds and surrogates of everything decoded so far, counted on the way, so
    // that the text need not be searched for them again.
    TextShape shape() const { return shape_; }

    // The length of the maximal subpart that starts bytes (not empty): the bytes that become
    // one U+FFFD when the sequence there is ill-formed, or the whole sequence when it is not.
    static qsizetype sequence_length(QByteArrayView bytes);

    // Whether blocks of 16 bytes are decoded at once where the processor can; the plain
    // loop alone gives the same result, and the fuzz target compares the two.
    static void set_block_decoding(bool allowed);

private:
    const char *decode_ill_formed(const char *from, const char *end, char16_t *&out);

    struct ConverterCloser
    {
        void operator()(UConverter *converter) const;
    };
    static bool all_replaced(QStringView written);
    static bool joins_runs(const unsigned char *gap, const unsigned char *gap_end);
    void keep(qint64 offset, qsizetype units, QByteArrayView bytes);

    std::unique_ptr<UConverter, ConverterCloser> converter_;
    TextShape shape_;
    IllFormedRuns *ill_formed_;
    // UTF-16 units written by the calls before this one.
    qint64 units_written_ = 0;
};
