/*
 * Checks DocumentSizeLimit, which decides whether a file may be opened. fits_before_reading judges
 * from the file size and the available memory alone. fits_after is then fed each piece as it is
 * read and follows line lengths and line counts across pieces, and fits_with_ill_formed_bytes adds
 * bytes kept for replacements. The two 6s passed to the constructor are the limits on line length
 * and line count. The rows show memory needed as two bytes per file byte plus memory_per_line for
 * each line, counting the last line even when it is empty. With no memory figure known, only the
 * line rules apply.
 */
#include "document/document_size_limit.h"

#include <QTest>

// Small limits stand in for int's: the rule is the same at any size.
class DocumentSizeLimitTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refuses_what_the_editing_area_cannot_hold_data()
    {
        QTest::addColumn<qint64>("file_size");
        QTest::addColumn<qint64>("available");
        QTest::addColumn<QByteArrayList>("pieces");
        QTest::addColumn<bool>("before_reading");
        QTest::addColumn<bool>("after_reading");

        const qint64 plenty = 1'000'000;
        QTest::newRow("small file, plenty of memory")
            << qint64(6) << plenty << QByteArrayList{"ab\ncd\n"} << true << true;
        // The pieces "abcd" and "ef\n" make one line of exactly 6 bytes; the final "abcd" starts a
        // second line of 4.
        QTest::newRow("longest line exactly at the limit")
            << qint64(11) << plenty << QByteArrayList{"abcd", "ef\n", "abcd"} << true << true;
        // The line "abcdefg" is spread over three pieces and is 7 bytes, one past 6.
        QTest::newRow("line one byte past the limit across pieces")
            << qint64(8) << plenty << QByteArrayList{"abcd", "efg", "\n"} << true << false;
        QTest::newRow("last line past the limit without a line feed")
            << qint64(9) << plenty << QByteArrayList{"a\n", "bcdefgh"} << true << false;
        // Five line feeds and the empty line after them make six lines, exactly the limit.
        QTest::newRow("lines exactly at the limit: five line feeds and the last line")
            << qint64(5) << plenty << QByteArrayList{"\n\n\n", "\n\n"} << true << true;
        QTest::newRow("one line too many")
            << qint64(6) << plenty << QByteArrayList{"\n\n\n\n\n\n"} << true << false;
        // 1000 bytes need 2000 bytes of text memory, so 1999 falls one short.
        QTest::newRow("text alone needs more than the memory")
            << qint64(1000) << qint64(1999) << QByteArrayList{} << false << false;
        // 6 bytes need 12 bytes of text memory plus one line record.
        QTest::newRow("text and its one line fit the memory exactly")
            << qint64(6) << qint64(12 + DocumentSizeLimit::memory_per_line)
            << QByteArrayList{"abcdef"} << true << true;
        // "a\nb\n" has three lines (two line feeds and the empty last line), but only two line
        // records were allowed for.
        QTest::newRow("the lines' records outgrow the memory")
            << qint64(4) << qint64(8 + 2 * DocumentSizeLimit::memory_per_line)
            << QByteArrayList{"a\nb\n"} << true << false;
    }

    void refuses_what_the_editing_area_cannot_hold()
    {
        QFETCH(qint64, file_size);
        QFETCH(qint64, available);
        QFETCH(QByteArrayList, pieces);
        QFETCH(bool, before_reading);
        QFETCH(bool, after_reading);
        DocumentSizeLimit limit(file_size, available, 6, 6);
        QCOMPARE(limit.fits_before_reading(), before_reading);
        // Once a check fails, && skips fits_after for later pieces; it is never called when the
        // first check already refused.
        bool fits = before_reading;
        for (const QByteArray &piece : pieces)
            fits = fits && limit.fits_after(piece.constData(), piece.size());
        QCOMPARE(fits, after_reading);
    }

    // The bytes kept for the U+FFFDs of a file that is not UTF-8 (GBK, say) take memory
    // beside the text: counted with it, they make a file too large that the text alone fits.
    void kept_ill_formed_bytes_count_in_the_memory()
    {
        // "abcdef" takes 12 bytes of text memory and one line record, so the extra 100 is all that
        // is left for kept bytes.
        const qint64 text_and_line = 12 + DocumentSizeLimit::memory_per_line;
        DocumentSizeLimit limit(6, text_and_line + 100, 6, 6);
        QVERIFY(limit.fits_after("abcdef", 6));
        // Exactly 100 kept bytes fit; one more does not.
        QVERIFY(limit.fits_with_ill_formed_bytes(100));
        QVERIFY(!limit.fits_with_ill_formed_bytes(101));
        // After the 101-byte check fails, even an empty piece no longer fits.
        QVERIFY(!limit.fits_after("", 0));
    }

    void unknown_memory_limits_only_lines()
    {
        // A 2^50-byte file passes the first check when the memory is unknown.
        DocumentSizeLimit limit(qint64(1) << 50, std::nullopt, 6, 6);
        QVERIFY(limit.fits_before_reading());
        QVERIFY(limit.fits_after("abc\ndef\n", 8));
        // Seven bytes without a line feed form one line past the limit of 6.
        QVERIFY(!limit.fits_after("abcdefg", 7));
    }
};

// The limit needs no application object, so the test runs without one.
QTEST_APPLESS_MAIN(DocumentSizeLimitTest)
#include "document_size_limit_test.moc"
