#include "document/document_reading.h"

#include "document/document_file_reader.h"
#include "document/document_size_limit.h"
#include "document/ill_formed_bytes.h"
#include "document/utf8_decoder.h"
#include "platform/available_memory.h"
#include "platform/huge_pages.h"

#include <QByteArray>
#include <QDateTime>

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

using PieceTaker = std::function<bool(QByteArrayView piece)>;

// Reads all bytes through read and hands them to take in pieces cut where no sequence goes
// on. False when read fails or take refuses a piece.
bool read_in_safe_pieces(const std::function<qint64(char *, qint64)> &read, qsizetype piece_size,
                         const PieceTaker &take)
{
    QByteArray piece(std::max<qsizetype>(piece_size, 4), Qt::Uninitialized);  // at least a sequence
    qsizetype kept = 0;  // bytes of a sequence that went on past the previous piece
    for (;;) {
        const qint64 count = read(piece.data() + kept, piece.size() - kept);
        if (count < 0)
            return false;
        const qsizetype filled = kept + qsizetype(count);
        const qsizetype cut = count == 0 ? filled : safe_cut(piece.constData(), filled);
        if (!take(QByteArrayView(piece.constData(), cut)))
            return false;
        kept = filled - cut;
        std::memmove(piece.data(), piece.constData() + cut, size_t(kept));
        if (count == 0)
            return true;
    }
}

// File systems keep a file's times in steps, from a few milliseconds to two seconds, so a
// write in the same step as the state taken before the read does not show in the times. A
// file written that recently is checked by its bytes instead.
bool written_recently(const OpenFileState &state)
{
    constexpr qint64 step_ns = 1'000'000'000;
    const qint64 now_ns = QDateTime::currentMSecsSinceEpoch() * 1'000'000;
    return std::max(state.written_ns, state.changed_ns) > now_ns - step_ns;
}

// One read of the whole file, as read_document_text says. changed tells whether the file
// may have changed while it was read; bytes_read, how many bytes were read.
std::optional<QString> read_once(const QString &path, qsizetype piece_size, FileFailure &failure,
                                 const ReadProgress &progress, TextShape *shape,
                                 IllFormedRuns *ill_formed, bool &changed, qint64 &bytes_read)
{
    if (ill_formed != nullptr)
        *ill_formed = {};
    DocumentFileReader file(path);
    std::optional<FileFailure> stopped;
    std::optional<QString> text;
    bytes_read = 0;
    if (file.is_open()) {
        const std::optional<OpenFileState> before = file.state();
        DocumentSizeLimit limit(file.size(), available_memory());
        if (!limit.fits_before_reading())
            stopped = FileFailure{FailureReason::too_large, {}};
        const auto read = [&](char *to, qint64 max) -> qint64 {
            const qint64 count = file.read(to, max);
            // The runs of the pieces decoded so far, with the record each becomes once the
            // text's lines are known.
            const auto kept_memory = [&] {
                return ill_formed->memory() +
                       qint64(ill_formed->runs().size() * sizeof(IllFormedBytes::Entry));
            };
            if (count > 0 &&
                (!limit.fits_after(to, count) ||
                 (ill_formed != nullptr && !limit.fits_with_ill_formed_bytes(kept_memory()))))
                stopped = FileFailure{FailureReason::too_large, {}};
            bytes_read += std::max<qint64>(count, 0);
            if (!stopped && progress && !progress(bytes_read, file.size()))
                stopped = FileFailure{FailureReason::cancelled, {}};
            return stopped ? -1 : count;
        };
        if (!stopped)
            text = decode_in_pieces(read, file.size(), piece_size, shape, ill_formed);
        changed = !before || before != file.state() || written_recently(*before);
    }
    if (!text)
        failure = stopped.value_or(file.failure());
    return text;
}

// True when the file's first count bytes still decode to exactly text.
bool file_still_holds(const QString &path, const QString &text, qint64 count, qsizetype piece_size)
{
    DocumentFileReader file(path);
    if (!file.is_open())
        return false;
    qint64 left = count;
    const auto read = [&](char *to, qint64 max) -> qint64 {
        const qint64 got = file.read(to, std::min(max, left));
        left -= std::max<qint64>(got, 0);
        return got;
    };
    Utf8Decoder decoder;
    QString decoded(std::max<qsizetype>(piece_size, 4), Qt::Uninitialized);
    qsizetype compared = 0;
    const bool read_whole = read_in_safe_pieces(read, piece_size, [&](QByteArrayView piece) {
        char16_t *const start = reinterpret_cast<char16_t *>(decoded.data());
        const qsizetype units = decoder.decode(piece, start) - start;
        if (QStringView(text).mid(compared, units) != QStringView(start, units))
            return false;
        compared += units;
        return true;
    });
    return read_whole && left == 0 && compared == text.size();
}

}  // namespace

std::optional<QString> read_document_text(const QString &path, qsizetype piece_size,
                                          FileFailure *failure, const ReadProgress &progress,
                                          TextShape *shape, IllFormedRuns *ill_formed)
{
    FileFailure why;
    bool changed = false;
    qint64 bytes_read = 0;
    std::optional<QString> text =
        read_once(path, piece_size, why, progress, shape, ill_formed, changed, bytes_read);
    // A file written while it was read may have given a text that never existed: its start
    // from before the change, its end from after. Where the bytes read are still the file's
    // first bytes (a log that only grew), they are one consistent read; else the file is read
    // once more, and refused if that read is not consistent either.
    const auto consistent = [&] {
        return !changed || file_still_holds(path, *text, bytes_read, piece_size);
    };
    if (text && !consistent()) {
        text.reset();  // not held twice
        text = read_once(path, piece_size, why, progress, shape, ill_formed, changed, bytes_read);
        if (text && !consistent()) {
            text.reset();
            why = {FailureReason::changed_while_read, {}};
        }
    }
    if (!text && failure != nullptr)
        *failure = why;
    if (!text && ill_formed != nullptr)
        *ill_formed = {};
    return text;
}

std::optional<QString> decode_in_pieces(const std::function<qint64(char *, qint64)> &read,
                                        qint64 expected_size, qsizetype piece_size,
                                        TextShape *shape, IllFormedRuns *ill_formed)
{
    // Every byte yields at most one UTF-16 unit, so the expected size fits if it holds.
    QString text(qsizetype(expected_size), Qt::Uninitialized);
    prefer_huge_pages(text.data(), size_t(text.size()) * sizeof(char16_t));
    qsizetype used = 0;
    Utf8Decoder decoder(ill_formed);
    const bool read_whole = read_in_safe_pieces(read, piece_size, [&](QByteArrayView piece) {
        make_room(text, used, piece.size());
        char16_t *const start = reinterpret_cast<char16_t *>(text.data()) + used;
        used += decoder.decode(piece, start) - start;
        return true;
    });
    if (!read_whole)
        return std::nullopt;
    // Gives back the room that was not needed, without copying: a large block is mapped
    // memory that shrinks in place.
    text.truncate(used);
    text.squeeze();
    if (shape != nullptr)
        *shape = decoder.shape();
    return text;
}
