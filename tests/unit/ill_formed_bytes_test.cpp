#include "document/document_format.h"
#include "document/document_reading.h"
#include "document/ill_formed_bytes.h"
#include "support/text_position_testing.h"
#include "text/buffer/text_buffer.h"

#include <QTest>

#include <algorithm>
#include <cstring>

namespace {

// One change as the editing area makes it: the text from start to end is deleted, then
// inserted is inserted at start.
struct Change
{
    TextPosition start;
    TextPosition end;
    QString inserted;
};
using Changes = QList<Change>;

}  // namespace

Q_DECLARE_METATYPE(Changes)

namespace {

const QString replacement(QChar::ReplacementCharacter);

// The GBK bytes of 中文: each byte becomes one U+FFFD.
const QByteArray zhongwen("\xD6\xD0\xCE\xC4");

Change insert(TextPosition at, const QString &text)
{
    return {at, at, text};
}

Change remove(TextPosition start, TextPosition end)
{
    return {start, end, {}};
}

// The bytes decoded as the open command decodes them, in pieces of piece_size bytes.
QString decoded(const QByteArray &bytes, qsizetype piece_size, IllFormedRuns &runs)
{
    qsizetype at = 0;
    const auto read = [&](char *to, qint64 max) {
        const qsizetype count = std::min<qsizetype>(qsizetype(max), bytes.size() - at);
        std::memcpy(to, bytes.constData() + at, size_t(count));
        at += count;
        return qint64(count);
    };
    return decode_in_pieces(read, bytes.size(), piece_size, nullptr, &runs).value_or(QString());
}

}  // namespace

class IllFormedBytesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void kept_bytes_follow_the_edits_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<Changes>("changes");
        QTest::addColumn<QByteArray>("saved");

        QTest::newRow("GBK unchanged") << zhongwen << Changes{} << zhongwen;
        QTest::newRow("every kind of ill-formed sequence unchanged")
            << QByteArray(
                   "\x80\xBF|\xC3|\xE4\xB8|\xF0\x9F\x98|\xC0\xAF\xC1\x80|\xE0\x80\xAF|"
                   "\xED\xA0\x80|\xF4\x90\x80\x80|\xF5\xFE\xFF|\xF8\x88\x80\x80\x80|\xF0\x9F")
            << Changes{}
            << QByteArray(
                   "\x80\xBF|\xC3|\xE4\xB8|\xF0\x9F\x98|\xC0\xAF\xC1\x80|\xE0\x80\xAF|"
                   "\xED\xA0\x80|\xF4\x90\x80\x80|\xF5\xFE\xFF|\xF8\x88\x80\x80\x80|\xF0\x9F");
        QTest::newRow("typed inside a run")
            << zhongwen << Changes{insert({1, 2}, QStringLiteral("x"))}
            << QByteArray("\xD6\xD0x\xCE\xC4");
        QTest::newRow("typed before and after a run")
            << zhongwen
            << Changes{insert({1, 4}, QStringLiteral("z")), insert({1, 0}, QStringLiteral("a"))}
            << QByteArray("a\xD6\xD0\xCE\xC4z");
        QTest::newRow("one U+FFFD deleted in the middle of a run")
            << zhongwen << Changes{remove({1, 1}, {1, 2})} << QByteArray("\xD6\xCE\xC4");
        QTest::newRow("Return inside a run")
            << zhongwen << Changes{insert({1, 2}, QStringLiteral("\n"))}
            << QByteArray("\xD6\xD0\n\xCE\xC4");
        QTest::newRow("a pasted U+FFFD inside a run is UTF-8")
            << zhongwen << Changes{insert({1, 2}, replacement)}
            << QByteArray("\xD6\xD0\xEF\xBF\xBD\xCE\xC4");
        QTest::newRow("a U+FFFD replaced by a pasted one")
            << zhongwen << Changes{{{1, 1}, {1, 2}, replacement}}
            << QByteArray("\xD6\xEF\xBF\xBD\xCE\xC4");
        QTest::newRow("all deleted, then U+FFFD typed")
            << QByteArray("\xFF\n\xFE")
            << Changes{remove({1, 0}, {2, 1}), insert({1, 0}, replacement)}
            << QByteArray("\xEF\xBF\xBD");
        QTest::newRow("a U+FFFD that was UTF-8 in the file stays UTF-8")
            << QByteArray("\xEF\xBF\xBD\xFF\xEF\xBF\xBD")
            << Changes{insert({1, 0}, QStringLiteral("x"))}
            << QByteArray("x\xEF\xBF\xBD\xFF\xEF\xBF\xBD");
        // C0 | 80 | E4 B8 | F0 9F 98: maximal subparts of one, one, two and three bytes.
        const QByteArray parts("\xC0\x80\xE4\xB8\xF0\x9F\x98");
        QTest::newRow("a part of two bytes deleted between parts")
            << parts << Changes{remove({1, 2}, {1, 3})} << QByteArray("\xC0\x80\xF0\x9F\x98");
        QTest::newRow("parts split where text is typed between them")
            << parts
            << Changes{insert({1, 3}, QStringLiteral("b")), insert({1, 2}, QStringLiteral("a"))}
            << QByteArray("\xC0\x80"
                          "a\xE4\xB8"
                          "b\xF0\x9F\x98");
        QTest::newRow("well-formed characters deleted and typed between U+FFFDs of one run")
            << QByteArray("\xFF"
                          "a\xC3\xA9\xFE\xF0\x9F\x98\x80\xFD")
            << Changes{remove({1, 1}, {1, 2}), insert({1, 3}, QStringLiteral("x"))}
            << QByteArray("\xFF\xC3\xA9\xFE"
                          "x\xF0\x9F\x98\x80\xFD");
        QTest::newRow("lines joined between runs")
            << QByteArray("\xD6\xD0\n\xCE\xC4") << Changes{remove({1, 2}, {2, 0})} << zhongwen;
        QTest::newRow("deleted from inside one run to inside the next line's")
            << QByteArray("\xD6\xD0\n\xCE\xC4") << Changes{remove({1, 1}, {2, 1})}
            << QByteArray("\xD6\xC4");
        QTest::newRow("lines inserted above runs")
            << QByteArray("a\n\xCE\xC4\nb\xFF") << Changes{insert({1, 0}, QStringLiteral("\n\n"))}
            << QByteArray("\n\na\n\xCE\xC4\nb\xFF");
        QTest::newRow("lines deleted above runs")
            << QByteArray("a\nb\n\xCE\xC4\nc\xFF") << Changes{remove({1, 0}, {3, 0})}
            << QByteArray("\xCE\xC4\nc\xFF");
        QTest::newRow("runs on the typed line move, runs on later lines stay")
            << QByteArray("\xFF"
                          "a\xFE"
                          "b\xFD\n\xFC")
            << Changes{insert({1, 0}, QStringLiteral("xy")), insert({1, 4}, QStringLiteral("z"))}
            << QByteArray("xy\xFF"
                          "az\xFE"
                          "b\xFD\n\xFC");
        QTest::newRow("after a surrogate pair, columns count code points")
            << QByteArray("\xF0\x9F\x98\x80\xD6\xD0\xF0\x9F\x98\x80\xCE\xC4")
            << Changes{insert({1, 2}, QStringLiteral("x")), remove({1, 0}, {1, 1})}
            << QByteArray("\xD6x\xD0\xF0\x9F\x98\x80\xCE\xC4");
        QTest::newRow("CR stays beside the bytes")
            << QByteArray("\xD6\xD0\r\n\xCE\xC4\r")
            << Changes{insert({2, 1}, QStringLiteral("\r\n"))}
            << QByteArray("\xD6\xD0\r\n\xCE\r\n\xC4\r");
    }

    // Decoded whole and in small pieces, edited, and written again: the bytes of the U+FFFDs
    // that came from the file and are still there come back; every other one is UTF-8.
    void kept_bytes_follow_the_edits()
    {
        QFETCH(QByteArray, file);
        QFETCH(Changes, changes);
        QFETCH(QByteArray, saved);
        for (const qsizetype piece_size : {qsizetype(4), qsizetype(1 << 16)}) {
            IllFormedRuns runs;
            TextBuffer buffer;
            buffer.set_text(decoded(file, piece_size, runs));
            IllFormedBytes kept(std::move(runs), buffer);
            connect(&buffer, &TextBuffer::edited, this,
                    [&](const TextEdit &edit) { kept.apply(edit); });
            for (const Change &change : changes) {
                if (change.start < change.end)
                    buffer.remove(change.start, change.end);
                if (!change.inserted.isEmpty())
                    buffer.insert(change.start, change.inserted);
            }
            QCOMPARE(encode_document(buffer, LineEnding::lf, &kept), saved);
            buffer.disconnect(this);
        }
    }

    // A run of ill-formed bytes is one entry, whatever the number of its U+FFFDs, also where
    // a piece of the reading ends inside it, and so is a run with short well-formed gaps on
    // one line, as GBK text has; a long gap or a line end starts a new entry.
    void runs_and_short_gaps_are_one_entry()
    {
        const QByteArray gap(32, 'g');
        const QByteArray file =
            "a" + zhongwen.repeated(100) + "b\xFF" + gap + "\xFE" + gap + "g\xFD\n\xFC";
        IllFormedRuns runs;
        TextBuffer buffer;
        // A piece ends inside the U+FFFDs of 中文; the gaps lie inside the next piece.
        buffer.set_text(decoded(file, 256, runs));
        const IllFormedBytes kept(std::move(runs), buffer);
        QCOMPARE(kept.entries().size(), size_t(3));
        QCOMPARE(kept.entries()[0].start, (TextPosition{1, 1}));
        QCOMPARE(kept.entries()[0].count, 400 + 1 + 1 + 32 + 1);
        QCOMPARE(kept.bytes(kept.entries()[0]).toByteArray(),
                 zhongwen.repeated(100) + "b\xFF" + gap + "\xFE");
        QCOMPARE(kept.entries()[1].start, (TextPosition{1, 1 + 435 + 33}));
        QCOMPARE(kept.bytes(kept.entries()[1]).toByteArray(), QByteArray("\xFD"));
        QCOMPARE(kept.entries()[2].start, (TextPosition{2, 0}));
    }

    void valid_utf8_keeps_nothing()
    {
        IllFormedRuns runs;
        TextBuffer buffer;
        buffer.set_text(decoded("\xE4\xB8\xAD\xEF\xBF\xBD\n", 4, runs));
        QVERIFY(runs.is_empty());
        QCOMPARE(runs.memory(), qint64(0));
    }

    // A new text is one edit that deletes the old one, and every kept byte with it.
    void a_new_text_keeps_nothing()
    {
        IllFormedRuns runs;
        TextBuffer buffer;
        buffer.set_text(decoded(zhongwen + "\n" + zhongwen, 4, runs));
        IllFormedBytes kept(std::move(runs), buffer);
        connect(&buffer, &TextBuffer::edited, this,
                [&](const TextEdit &edit) { kept.apply(edit); });
        buffer.set_text(replacement);
        QVERIFY(kept.is_empty());
        QCOMPARE(encode_document(buffer, LineEnding::lf, &kept), QByteArray("\xEF\xBF\xBD"));
    }
};

QTEST_GUILESS_MAIN(IllFormedBytesTest)
#include "ill_formed_bytes_test.moc"
