/*
 * Checks the document codec. decode_document turns file bytes into text: each ill-formed part
 * becomes U+FFFD, while a BOM, NUL and carriage returns are kept as they are. encode_document
 * writes text back as UTF-8 with a chosen line ending. The decode table runs twice: once whole,
 * and once through read_document_text from a temporary file at several piece sizes, where the
 * reported TextShape must match shape_of on the result. Encoding is checked from a QString and
 * from a TextBuffer holding the same text, and round trips confirm that an unchanged file is saved
 * back byte for byte.
 */
#include "document/document_format.h"
#include "document/document_reading.h"
#include "text/buffer/text_buffer.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// The expected decodings write this character once for each ill-formed part of the input, so a
// row's count of it is the number of parts the decoder must find.
constexpr char16_t replacement = u'\uFFFD';

QString repeated(char16_t character, int count)
{
    return QString(count, QChar(character));
}

// The path of a file of the folder holding exactly the bytes; empty if it cannot be written.
QString written_file(const QTemporaryDir &folder, const QByteArray &bytes)
{
    // Every call writes to the same name, so each caller needs a folder of its own; read_in_pieces
    // makes one per row.
    const QString path = folder.filePath(QStringLiteral("document.txt"));
    QFile file(path);
    // A short write counts as failure too, so a non-empty result guarantees that the file holds
    // every byte of the row.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

}  // namespace

class DocumentFormatTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decode_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");

        // A single replacement character, used where one ill-formed part becomes one U+FFFD.
        const QString r = repeated(replacement, 1);
        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("ascii") << QByteArray("abc\n") << QStringLiteral("abc\n");
        QTest::newRow("E4 B8 AD is U+4E2D") << QByteArray("\xE4\xB8\xAD") << QStringLiteral("中");
        QTest::newRow("four-byte sequence becomes a surrogate pair")
            << QByteArray("\xF0\x9F\x98\x80") << QString::fromUcs4(U"\U0001F600");
        QTest::newRow("highest scalar value")
            << QByteArray("\xF4\x8F\xBF\xBF") << QString::fromUcs4(U"\U0010FFFF");
        // The decoder does not strip a byte order mark: it stays in the text as U+FEFF, and so
        // does a second one.
        QTest::newRow("BOM kept as U+FEFF")
            << QByteArray("\xEF\xBB\xBFx") << QStringLiteral("\uFEFFx");
        QTest::newRow("BOM alone") << QByteArray("\xEF\xBB\xBF") << QStringLiteral("\uFEFF");
        QTest::newRow("second BOM kept too")
            << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF") << QStringLiteral("\uFEFF\uFEFF");
        QTest::newRow("CR LF and lone CR kept")
            << QByteArray("a\r\nb\rc") << QStringLiteral("a\r\nb\rc");
        QTest::newRow("NUL kept") << QByteArray("a\0b", 3) << QString::fromUtf16(u"a\0b", 3);
        QTest::newRow("NUL among non-ASCII")
            << QByteArray("\0\xC3\xA9\0", 4) << QString::fromUtf16(u"\0\u00E9\0", 3);
        // Bytes that can never start a sequence each become a U+FFFD of their own.
        QTest::newRow("lone FF") << QByteArray("\xFF") << r;
        QTest::newRow("lone FE and C0, C1, F5")
            << QByteArray("\xFE\xC0\xC1\xF5") << repeated(replacement, 4);
        // A valid but unfinished prefix gives one U+FFFD for the whole prefix, not one per byte.
        QTest::newRow("E4 B8 cut short at the end") << QByteArray("\xE4\xB8") << r;
        QTest::newRow("F0 9F 98 cut short at the end")
            << QByteArray("a\xF0\x9F\x98") << QStringLiteral("a") + r;
        QTest::newRow("cut short in the middle")
            << QByteArray("\xE4\xB8x\xF0\x9F\x98y") << r + u'x' + r + u'y';
        // The first C3 is cut short by a second lead byte, which is not swallowed and starts the é
        // that follows.
        QTest::newRow("lead byte followed by a lead byte")
            << QByteArray("\xC3\xC3\xA9") << r + u'\u00E9';
        // Overlong and surrogate forms give one U+FFFD per byte, because the second byte already
        // falls outside the range its lead allows; for example, E0 takes only A0 to BF next, so
        // E0, 80 and AF each stand alone.
        QTest::newRow("overlong C0 AF") << QByteArray("\xC0\xAF") << repeated(replacement, 2);
        QTest::newRow("overlong E0 80 AF")
            << QByteArray("\xE0\x80\xAF") << repeated(replacement, 3);
        QTest::newRow("overlong F0 80 80 80")
            << QByteArray("\xF0\x80\x80\x80") << repeated(replacement, 4);
        QTest::newRow("encoded surrogate ED A0 80")
            << QByteArray("\xED\xA0\x80") << repeated(replacement, 3);
        QTest::newRow("encoded surrogate pair")
            << QByteArray("\xED\xA0\xBD\xED\xB8\x80") << repeated(replacement, 6);
        QTest::newRow("above U+10FFFF: F4 90 80 80")
            << QByteArray("\xF4\x90\x80\x80") << repeated(replacement, 4);
        QTest::newRow("five-byte form F8 88 80 80 80")
            << QByteArray("\xF8\x88\x80\x80\x80") << repeated(replacement, 5);
        QTest::newRow("lone continuation bytes")
            << QByteArray("a\x80\xBF"
                          "b")
            << QStringLiteral("a") + repeated(replacement, 2) + u'b';
        // Traced: F1 80 80 is cut by E1 (one), E1 80 is cut by C2 (one), and C2 is cut by 62
        // (one), giving three before b; the lone 80 gives one before c; 80 and BF give two before
        // d.
        QTest::newRow("maximal subparts: 61 F1 80 80 E1 80 C2 62 80 63 80 BF 64")
            << QByteArray("\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64")
            << QStringLiteral("a") + repeated(replacement, 3) + u'b' + r + u'c' +
                   repeated(replacement, 2) + u'd';
        // FF and FE are each ill-formed in UTF-8, and the a and NUL after them pass through
        // unchanged.
        QTest::newRow("UTF-16LE is not recognised") << QByteArray("\xFF\xFE"
                                                                  "a\0",
                                                                  4)
                                                    << r + r + QString::fromUtf16(u"a\0", 2);
        QTest::newRow("U+FFFD itself") << QByteArray("\xEF\xBF\xBD") << r;
        QTest::newRow("run of continuation bytes")
            << QByteArray(9, '\x80') + "a" << repeated(replacement, 9) + u'a';
        // E4 takes the first two B8 bytes to form U+4E38, which leaves six stray continuation
        // bytes.
        QTest::newRow("sequence followed by a run of continuation bytes")
            << QByteArray("\xE4") + QByteArray(8, '\xB8') << u'\u4E38' + repeated(replacement, 6);
        // E0 cannot take 80 as its second byte, so E0 is one part on its own and the eight 80
        // bytes add eight more, nine in all.
        QTest::newRow("E0 before a run of continuation bytes it cannot take")
            << QByteArray("\xE0") + QByteArray(8, '\x80') << repeated(replacement, 9);
        QTest::newRow("well-formed after ill-formed without ASCII between")
            << QByteArray("\xFF\xE4\xB8\xAD\xC3\xA9\xE4") << r + u'\u4E2D' + u'\u00E9' + r;
        QTest::newRow("ASCII runs longer than eight bytes around a sequence")
            << QByteArray("abcdefghij\xC3\xA9klmnopqrstu\xFF")
            << QStringLiteral("abcdefghij\u00E9klmnopqrstu") + r;
        // ASCII goes 16 bytes at a time: runs that end at, before and after such a block,
        // with line feeds on both sides of where it ends.
        QTest::newRow("sixteen ASCII bytes, a feed last, then a sequence")
            << QByteArray("abcdefghijklmno\n\xE4\xB8\xAD\n")
            << QStringLiteral("abcdefghijklmno\n\u4E2D\n");
        QTest::newRow("fifteen ASCII bytes, then a sequence, then a feed in the block")
            << QByteArray("a\nc\nefghijklmno\xC3\xA9q\nstuvwxyz0123456789\n")
            << QStringLiteral("a\nc\nefghijklmno\u00E9q\nstuvwxyz0123456789\n");
        // The line feeds follow an ill-formed byte inside one 16-byte block; read_in_pieces checks
        // that the shape counts them once.
        QTest::newRow("feeds after an ill-formed byte in the block are counted once")
            << QByteArray("0123\xFF\n\n78\r\nbcdefghij\n")
            << QStringLiteral("0123") + r + QStringLiteral("\n\n78\r\nbcdefghij\n");
        QTest::newRow("NUL and CR LF in long lines without a final feed")
            << QByteArray("line one\r\nline\0two\r\n\xF0\x9F\x98\x80 line three", 35)
            << QString::fromUtf16(u"line one\r\nline\0two\r\n\U0001F600 line three", 33);
        QTest::newRow("BOM, then astral characters between long ASCII runs")
            << QByteArray("\xEF\xBB\xBF"
                          "abcdefghijklmnopqrstuvwxyz\n\xF4\x8F\xBF\xBF"
                          "ABCDEFGHIJKLMNOPQRSTUVWXYZ\n")
            << QStringLiteral("\uFEFFabcdefghijklmnopqrstuvwxyz\n") +
                   QString::fromUcs4(U"\U0010FFFF") +
                   QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ\n");
        QTest::newRow("sequence cut short at the end of a long run")
            << QByteArray("abcdefghijklmnopqrstuvwxyz\n\xF0\x9F")
            << QStringLiteral("abcdefghijklmnopqrstuvwxyz\n") + r;
        // Chinese text goes in blocks of 16 bytes: characters that run past a block at
        // each offset, the bounds of the forms a block may take, and what it must leave to
        // the plain loop.
        const QByteArray chinese(
            "\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97\xE4\xBD\x93\xEF\xBC\x8C"
            "\xE7\xBC\x96\xE8\xBE\x91\xE5\x99\xA8\xE3\x80\x82");  // 中文字体，编辑器。
        // For well-formed input, Qt's own decoder gives the expected text.
        const QString chinese_text = QString::fromUtf8(chinese);
        QTest::newRow("Chinese after ASCII runs of 0 to 2 bytes, with feeds")
            << chinese + "\n" + "a" + chinese + "\n" + "ab" + chinese + chinese + "\n"
            << chinese_text + "\na" + chinese_text + "\nab" + chinese_text + chinese_text + "\n";
        // The first and last values of the three-byte ranges, next to the overlong and surrogate
        // gaps.
        const QByteArray bounds("\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF");
        QTest::newRow("U+0800, U+D7FF, U+E000 and U+FFFF among Chinese")
            << chinese + bounds + chinese
            << chinese_text + QString::fromUtf8(bounds) + chinese_text;
        // E0 9F BF would encode the value just below U+0800, so it is overlong; ED A0 80 encodes a
        // surrogate.
        QTest::newRow("overlong E0 9F BF and surrogate ED A0 80 among Chinese")
            << chinese + "\xE0\x9F\xBF" + chinese + "\xED\xA0\x80" + chinese
            << chinese_text + repeated(replacement, 3) + chinese_text + repeated(replacement, 3) +
                   chinese_text;
        QTest::newRow("two- and four-byte characters among Chinese")
            << chinese + "\xC3\xA9" + chinese + "\xF0\x9F\x98\x80" + chinese
            << chinese_text + u'\u00E9' + chinese_text + QString::fromUcs4(U"\U0001F600") +
                   chinese_text;
        QTest::newRow("stray continuation and a sequence cut short by ASCII among Chinese")
            << chinese + "\x80" + chinese + "\xE4\xB8" + "a" + chinese
            << chinese_text + r + chinese_text + r + u'a' + chinese_text;
    }

    void decode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        // The whole input is decoded in a single call.
        QCOMPARE(decode_document(bytes), text);
    }

    // The open command decodes a file while reading it in pieces; a cut between pieces must
    // never split a sequence, and pieces as small as four bytes cut everywhere. The decoder
    // counts line feeds and notes surrogates on the way, so that the editing area need not
    // search the text again; it must find what a search would find.
    void read_in_pieces_data() { decode_data(); }

    // The piece sizes 4 to 7 and 17 put cuts at varying offsets inside sequences and 16-byte
    // blocks; 256 * 1024 is larger than any row, so it reads each row in one piece.
    void read_in_pieces()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QTemporaryDir folder;
        const QString path = written_file(folder, bytes);
        QVERIFY(!path.isEmpty());
        for (const qsizetype piece : {4, 5, 6, 7, 17, 256 * 1024}) {
            // The shape starts with -1 line feeds, so a reader that never fills it in cannot pass
            // the count comparison.
            TextShape shape{-1, false};
            QCOMPARE(read_document_text(path, piece, nullptr, {}, &shape)
                         .value_or(QStringLiteral("<none>")),
                     text);
            // shape_of on the expected text is the reference search that the counts noted during
            // decoding must agree with.
            QCOMPARE(shape.line_feeds, shape_of(text).line_feeds);
            QCOMPARE(shape.has_surrogates, shape_of(text).has_surrogates);
        }
    }

    void decode_large_input_in_one_piece()
    {
        // A sequence cut by any chunk boundary would come out as U+FFFD.
        QByteArray bytes;
        // 300000 repeats of 7 bytes give 2.1 million bytes. An odd repeat length puts sequences
        // across any power-of-two chunk boundary.
        for (int i = 0; i < 300000; ++i)
            bytes += "\xE4\xB8\xAD\xF0\x9F\x98\x80";
        const QString text = decode_document(bytes);
        // Each repeat decodes to one BMP character plus a surrogate pair: 3 UTF-16 units, 900000
        // in all.
        QCOMPARE(text.size(), 300000 * 3);
        QVERIFY(!text.contains(QChar(replacement)));
        // Encoding the result must give the input back exactly.
        QCOMPARE(text.toUtf8(), bytes);
    }

    // The text is in the in-memory form, which always ends lines with a bare LF. With CR LF, each
    // LF not already preceded by a CR is written as CR LF, and every other character keeps its
    // UTF-8 form.
    void encode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<LineEnding>("line_ending");
        QTest::addColumn<QByteArray>("bytes");

        const auto lf = LineEnding::lf;
        const auto crlf = LineEnding::crlf;
        QTest::newRow("LF: empty text is its line feed")
            << QStringLiteral("\n") << lf << QByteArray("\n");
        QTest::newRow("CR LF: empty text is one line end")
            << QStringLiteral("\n") << crlf << QByteArray("\r\n");
        QTest::newRow("LF: lines") << QStringLiteral("abc\n\n") << lf << QByteArray("abc\n\n");
        QTest::newRow("CR LF: lines")
            << QStringLiteral("abc\n\n") << crlf << QByteArray("abc\r\n\r\n");
        QTest::newRow("LF: carriage returns unchanged")
            << QStringLiteral("a\r\nb\rc\n") << lf << QByteArray("a\r\nb\rc\n");
        // A CR already standing before the LF is not doubled.
        QTest::newRow("CR LF: a CR before LF is written once")
            << QStringLiteral("a\r\nb\n") << crlf << QByteArray("a\r\nb\r\n");
        // In CR CR LF only the last CR pairs with the LF; the first CR is a lone CR and is written
        // unchanged.
        QTest::newRow("CR LF: lone CR and CR CR LF")
            << QStringLiteral("a\rb\r\r\n") << crlf << QByteArray("a\rb\r\r\n");
        QTest::newRow("CR LF: leading line feed")
            << QStringLiteral("\nx\n") << crlf << QByteArray("\r\nx\r\n");
        QTest::newRow("no line feed at all") << QStringLiteral("abc") << crlf << QByteArray("abc");
        QTest::newRow("U+FEFF first is written as EF BB BF") << QStringLiteral("\uFEFFa\n") << lf
                                                             << QByteArray("\xEF\xBB\xBF"
                                                                           "a\n");
        QTest::newRow("U+FFFD as EF BF BD")
            << QStringLiteral("\uFFFD\n") << crlf << QByteArray("\xEF\xBF\xBD\r\n");
        QTest::newRow("NUL and non-BMP") << QString::fromUtf16(u"\0\U0001F600\n", 4) << crlf
                                         << QByteArray("\0\xF0\x9F\x98\x80\r\n", 7);
        // A lone surrogate has no UTF-8 form and is written as EF BF BD.
        QTest::newRow("lone surrogate is written as U+FFFD")
            << QString(QChar(0xD800)) + QStringLiteral("a\n") << lf
            << QByteArray("\xEF\xBF\xBD"
                          "a\n");
        // A low surrogate before a high one is not a pair, so all three units become separate
        // replacements.
        QTest::newRow("lone low surrogate and a reversed pair")
            << QString(QChar(0xDC00)) + QChar(0xDC00) + QChar(0xD800) + QStringLiteral("\n") << crlf
            << QByteArray("\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\r\n");
        QTest::newRow("CJK") << QStringLiteral("中文\n") << crlf
                             << QByteArray("\xE4\xB8\xAD\xE6\x96\x87\r\n");
    }

    void encode()
    {
        QFETCH(QString, text);
        QFETCH(LineEnding, line_ending);
        QFETCH(QByteArray, bytes);
        QCOMPARE(encode_document(text, line_ending), bytes);
        // The buffer holding the text writes the same: its terminating line feed is not written.
        TextBuffer buffer;
        // The buffer ends with a line feed of its own that is not written, so the text holder and
        // the buffer give the same bytes.
        buffer.set_text(text);
        QCOMPARE(encode_document(buffer, line_ending), bytes);
    }

    void unchanged_file_keeps_its_bytes_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<LineEnding>("line_ending");
        const QByteArray files[] = {"abc\n",
                                    "abc",
                                    "",
                                    "a\r\nb\r\n",
                                    "x\r",
                                    "\n\n",
                                    "\r\n",
                                    "one\r\ntwo\r\n\r\nthree",
                                    "\xE4\xB8\xAD\xE6\x96\x87\n"};
        for (const QByteArray &file : files) {
            // A file gets a CR LF row only if it has no LF or every LF follows a CR: "a\r\nb\r\n"
            // and "x\r" qualify, but "\n\n" (zero CR LF, two LF) does not.
            const bool crlf_only = !file.contains('\n') || file.count("\r\n") == file.count('\n');
            // Percent-encoding keeps row names printable when the files hold control or non-ASCII
            // bytes.
            QTest::addRow("LF: %s", file.toPercentEncoding().constData()) << file << LineEnding::lf;
            if (crlf_only)
                QTest::addRow("CR LF: %s", file.toPercentEncoding().constData())
                    << file << LineEnding::crlf;
        }
    }

    // Opened and saved unchanged, a file comes back byte for byte: LF files with LF, CR LF
    // files (and files without a line feed) with CR LF.
    void unchanged_file_keeps_its_bytes()
    {
        QFETCH(QByteArray, file);
        QFETCH(LineEnding, line_ending);
        TextBuffer buffer;
        // The file goes through decode, the buffer and encode with nothing edited in between, so
        // any difference in the saved bytes comes from the codec or the buffer.
        buffer.set_text(decode_document(file));
        QCOMPARE(encode_document(buffer, line_ending), file);
    }
};

QTEST_GUILESS_MAIN(DocumentFormatTest)
#include "document_format_test.moc"
