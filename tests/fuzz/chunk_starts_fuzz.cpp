// The chunk starts of a long line, kept and moved through edits, are those a fresh
// computation on the new text allows: each segment starts at its fixed place, and every
// chunk, in order, at a start of a row of its segment's text laid out as a whole, from that
// place to the next. The rows come from the area's own wrapping, at a width and font size
// the input picks. Input: width, font size, a seed for the line's words and its length,
// then steps of four bytes: look at a few chunks (so that their starts are kept), or insert
// or remove a little text near a chunk's or a segment's start.
#include "text/buffer/line_chunks.h"
#include "text/buffer/text_buffer.h"
#include "text/layout/chunk_starts.h"
#include "text/layout/row_breaks.h"

#include <QFont>
#include <QGuiApplication>
#include <QTextLayout>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace {

constexpr int segment_size = chunks_per_segment * line_chunk_size;

// Words of a few letters, now and then Chinese, a tab, an emoji or a run with no break
// opportunity longer than a chunk, which rows longer than a chunk make.
QString line_of_words(uint32_t seed, int length)
{
    std::minstd_rand random(seed);
    QString line;
    line.reserve(length + 200);
    while (line.size() < length) {
        switch (random() % 16) {
        case 0:
            line += QStringLiteral("中文字");
            break;
        case 1:
            line += QLatin1Char('\t');
            break;
        case 2:
            line += QStringLiteral("\U0001F600");
            break;
        case 3:
            if (random() % 8 == 0)
                line += QString(int(100 + random() % 300), u'z');
            break;
        default:
            line += QString(int(1 + random() % 9), QChar(char16_t(u'a' + random() % 5)));
        }
        line += QLatin1Char(' ');
    }
    return line;
}

// Where a step acts: near a segment's fixed start or a chunk's nominal place.
int place_near(const uint8_t *step, qsizetype length)
{
    const int segments = int(length / segment_size) + 1;
    const int offset = int(int8_t(step[3])) / 2;
    const int anchor = step[1] % 2 == 0
                           ? (1 + step[2] % segments) * segment_size
                           : int((qsizetype(step[2]) * 257 + step[1]) * line_chunk_size % length);
    return int(std::clamp<qsizetype>(anchor + offset, 0, length));
}

const QString &typed_text(uint8_t which)
{
    static const QString texts[] = {
        QStringLiteral("x"),          QStringLiteral("ab"), QStringLiteral(" "),
        QStringLiteral("word "),      QStringLiteral("\t"), QStringLiteral("中"),
        QStringLiteral("\U0001F600"), QString(12, u'y'),    QString(70, u'q'),
        QStringLiteral("   "),        QString(300, u'w')};
    return texts[which % std::size(texts)];
}

// The row starts of the line's text from `from` to `end`, laid out as a whole.
std::vector<int> fresh_row_starts(const RowBreaks &rows, const QString &line, int from, int end)
{
    const std::unique_ptr<QTextLayout> layout =
        rows.layout_of(QStringView(line).mid(from, end - from));
    rows.wrap(*layout);
    std::vector<int> starts;
    for (int row = 0; row < layout->lineCount(); ++row)
        starts.push_back(from + layout->lineAt(row).textStart());
    return starts;
}

[[noreturn]] void fail(const char *what, int chunk, int start)
{
    std::fprintf(stderr, "chunk %d starts at %d: %s\n", chunk, start, what);
    std::abort();
}

void check_against_fresh(ChunkStarts &starts, const RowBreaks &rows, const QString &line)
{
    const int count = line_chunk_count(line.size());
    std::vector<int> segment_rows;
    int previous = 0;
    for (int k = 0; k < count; ++k) {
        const int start = starts.start(1, k);
        if (k % chunks_per_segment == 0) {
            if (start != line_chunk_start(line, k))
                fail("not at its segment's fixed start", k, start);
            const int next = k + chunks_per_segment;
            const int end = next < count ? line_chunk_start(line, next) : int(line.size());
            segment_rows = fresh_row_starts(rows, line, start, end);
        } else if (start < previous) {
            fail("before the previous chunk's start", k, start);
        } else if (!std::binary_search(segment_rows.begin(), segment_rows.end(), start)) {
            fail("not at a row start of its segment", k, start);
        }
        if (starts.end(1, k) != (k + 1 < count ? starts.start(1, k + 1) : int(line.size())))
            fail("ends elsewhere than the next one starts", k, start);
        previous = start;
    }
    if (previous >= line.size() || starts.chunk_of(1, int(line.size())) != count - 1)
        fail("the last chunk is empty", count - 1, previous);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The layouts need fonts, which need the application object of the toolkit's GUI part.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QPA_FONTDIR"))
        qputenv("QT_QPA_FONTDIR", "/usr/share/fonts");
    static int argc = 1;
    static char name[] = "chunk_starts_fuzz";
    static char *argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 6)
        return 0;
    const int width = 40 + (data[0] | data[1] << 8) % 1400;
    QFont font = QGuiApplication::font();
    font.setPixelSize(6 + data[2] % 14);
    const RowBreaks rows(font, width, nullptr);
    // A segment and up to half another, so that every step lies near a segment's start.
    const int length = segment_size + 1 + (data[3] | data[4] << 8) % (segment_size / 2);
    TextBuffer buffer;
    buffer.set_text(line_of_words(data[5], length));

    ChunkStarts starts(buffer, [&](int line, int from, int end, int target) {
        return rows.starts_up_to(buffer.line_text(line), from, end, target);
    });
    QObject::connect(&buffer, &TextBuffer::edited,
                     [&](const TextEdit &edit) { starts.follow(edit); });
    for (size_t at = 6; at + 4 <= size && at < 6 + 4 * 16; at += 4) {
        const uint8_t *step = data + at;
        const QString &line = buffer.line_text(1);
        const int index = place_near(step, line.size());
        const int column = buffer.column_of(1, index);
        switch (step[0] % 4) {
        case 0: {
            const int chunk = std::min(index / line_chunk_size, line_chunk_count(line.size()) - 1);
            for (int k = chunk; k < std::min(chunk + 3, line_chunk_count(line.size())); ++k)
                starts.start(1, k);
            break;
        }
        case 1:
        case 2:
            buffer.insert({1, column}, typed_text(step[0] / 4));
            break;
        default:
            buffer.remove({1, column}, {1, column + 1 + step[0] / 4 % 80});
        }
    }
    check_against_fresh(starts, rows, buffer.line_text(1));
    return 0;
}
