#include "document/document_reading.h"

#include "document/document_file_reader.h"
#include "document/document_size_limit.h"
#include "document/utf8_decoder.h"
#include "platform/available_memory.h"
#include "platform/huge_pages.h"

#include <QByteArray>

#include <algorithm>
#include <cstring>

namespace {

bool is_continuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// Where the bytes may be cut for decoding in pieces: where no sequence can go on after the
// cut. A sequence is at most four bytes long and begins with a byte that is no continuation
// byte (80..BF); a continuation byte after the end of a sequence stands alone. So the last
// such byte and what follows it are kept for the next piece unless the sequence it begins is
// over before the end.
qsizetype safe_cut(const char *bytes, qsizetype size)
{
    qsizetype last_start = size - 1;
    while (last_start >= 0 && is_continuation(bytes[last_start]))
        --last_start;
    return last_start >= 0 && last_start > size - 4 ? last_start : size;
}

// Makes room for units more UTF-16 units after the first used ones of text.
void make_room(QString &text, qsizetype used, qsizetype units)
{
    if (text.size() - used >= units)
        return;
    text.resize(std::max(text.size() * 2, used + units));
    prefer_huge_pages(text.data(), size_t(text.size()) * sizeof(char16_t));
}

}  // namespace

std::optional<QString> read_document_text(const QString &path, qsizetype piece_size,
                                          FileFailure *failure, const ReadProgress &progress,
                                          TextShape *shape)
{
    DocumentFileReader file(path);
    std::optional<FileFailure> stopped;
    std::optional<QString> text;
    if (file.is_open()) {
        DocumentSizeLimit limit(file.size(), available_memory());
        if (!limit.fits_before_reading())
            stopped = FileFailure{FailureReason::too_large, {}};
        qint64 done = 0;
        const auto read = [&](char *to, qint64 max) -> qint64 {
            const qint64 count = file.read(to, max);
            if (count > 0 && !limit.fits_after(to, count))
                stopped = FileFailure{FailureReason::too_large, {}};
            done += std::max<qint64>(count, 0);
            if (!stopped && progress && !progress(done, file.size()))
                stopped = FileFailure{FailureReason::cancelled, {}};
            return stopped ? -1 : count;
        };
        if (!stopped)
            text = decode_in_pieces(read, file.size(), piece_size, shape);
    }
    if (!text && failure != nullptr)
        *failure = stopped.value_or(file.failure());
    return text;
}

std::optional<QString> decode_in_pieces(const std::function<qint64(char *, qint64)> &read,
                                        qint64 expected_size, qsizetype piece_size,
                                        TextShape *shape)
{
    // Every byte yields at most one UTF-16 unit, so the expected size fits if it holds.
    QString text(qsizetype(expected_size), Qt::Uninitialized);
    prefer_huge_pages(text.data(), size_t(text.size()) * sizeof(char16_t));
    qsizetype used = 0;
    Utf8Decoder decoder;
    QByteArray piece(std::max<qsizetype>(piece_size, 4), Qt::Uninitialized);  // at least a sequence
    qsizetype kept = 0;  // bytes of a sequence that went on past the previous piece
    for (;;) {
        const qint64 count = read(piece.data() + kept, piece.size() - kept);
        if (count < 0)
            return std::nullopt;
        const qsizetype filled = kept + qsizetype(count);
        const qsizetype cut = count == 0 ? filled : safe_cut(piece.constData(), filled);
        make_room(text, used, cut);
        char16_t *const start = reinterpret_cast<char16_t *>(text.data()) + used;
        used += decoder.decode(QByteArrayView(piece.constData(), cut), start) - start;
        kept = filled - cut;
        std::memmove(piece.data(), piece.constData() + cut, size_t(kept));
        if (count == 0)
            break;
    }
    // Gives back the room that was not needed, without copying: a large block is mapped
    // memory that shrinks in place.
    text.truncate(used);
    text.squeeze();
    if (shape != nullptr)
        *shape = decoder.shape();
    return text;
}
