/*
 * These tests drive an EditorSession with hostile input: a file of hundreds of megabytes, a
 * ten-megabyte line with no line feed, ill-formed UTF-8, files that change before or during the
 * read, FIFOs and device nodes, names with quotes and leading dashes, very long find terms and
 * extreme font entries. init gives every test function and data row a fresh temporary folder and
 * session, and cleanup destroys the session before the folder. Opens that must be refused are
 * checked by filling the editor with a known text, caret and selection first and comparing them
 * afterwards. HangGuard turns a blocked call into the end of the program, so a hang fails the run
 * instead of stalling it.
 */
#include "document/document_format.h"
#include "document/document_loading.h"
#include "fonts/font_size.h"
#include "support/document_test_support.h"
#include "support/text_position_testing.h"
#include "widgets/editor_session.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer through __SANITIZE_ADDRESS__, and Clang through __has_feature, so
// both are checked.
#define EDITOR_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define EDITOR_TEST_ASAN 1
#endif
#endif

namespace {

#ifdef EDITOR_TEST_ASAN
// AddressSanitizer triples the memory of every allocation and slows each byte down; the
// large file keeps its shape at a tenth of the size.
constexpr qint64 large_file_size = 20 << 20;
#else
// The file is written in whole chunks until at least this many bytes are out, so its real size is
// slightly larger.
constexpr qint64 large_file_size = 200 << 20;
#endif

// One line of the large file: ASCII and Chinese, so that decoding takes its full path.
QByteArray large_file_line(int i)
{
    // Example: i = 5 gives "000000005 第5行 the quick … 中文 text line\n". The index is padded to nine
    // digits and i % 97 takes one or two digits, so line lengths vary a little. The test later
    // compares each buffer line with this text minus its line feed.
    return QByteArray::number(i).rightJustified(9, '0') + " 第" + QByteArray::number(i % 97) +
           "行 the quick brown fox jumps over the lazy dog 中文 text line\n";
}

qint64 peak_resident_bytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // On Linux ru_maxrss is in kilobytes, so it is scaled to bytes. It is a peak that never falls,
    // so a later call minus an earlier one gives how far the peak rose in between.
    return qint64(usage.ru_maxrss) * 1024;
}

// Fails instead of hanging: a command that blocks ends the program after the time.
class HangGuard
{
public:
    // A process has only one alarm, so guards must not nest: a second guard would reset the timer,
    // and its destructor would cancel the first.
    explicit HangGuard(unsigned seconds) { alarm(seconds); }
    HangGuard(const HangGuard &) = delete;
    HangGuard &operator=(const HangGuard &) = delete;
    ~HangGuard() { alarm(0); }
};

}  // namespace

// Each private slot is a test function; a slot ending in _data supplies the rows for the function
// of the same name, which QFETCH reads.
class HostileInputTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<EditorSession> session;

    // Only valid between init and cleanup, while the folder exists.
    QString path(const QString &name) const { return folder->filePath(name); }
    TextArea *area() const { return session->area(); }

    // A text, caret and selection that a refused open must leave as they are.
    void fill_editor()
    {
        // Lines count from 1 and columns from 0, as the other tests show with the caret at {lines
        // + 1, 0}.
        area()->set_text(QStringLiteral("keep\nthis"));
        area()->set_cursor_position({2, 2});
        area()->add_selection({1, 1}, {2, 1});
    }
    void verify_editor_unchanged()
    {
        // session->text() reports the buffer with one closing line feed more than it holds, which
        // is why "keep\nthis" comes back as "keep\nthis\n".
        QCOMPARE(session->text(), QStringLiteral("keep\nthis\n"));
        QCOMPARE(area()->cursor_position(), (TextPosition{2, 2}));
        QCOMPARE(area()->selection_ranges(), (QList<TextRange>{{{1, 1}, {2, 1}}}));
    }

private Q_SLOTS:
    void init()
    {
        // init runs before every test function and every data row, so no test sees another's files
        // or editor.
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
        session = std::make_unique<EditorSession>();
    }
    void cleanup()
    {
        // The session goes first, while its folder still exists; resetting the folder then removes
        // it and every file in it.
        session.reset();
        folder.reset();
    }

    void large_file_opens_whole_and_saves_back()
    {
        const QString file = path(QStringLiteral("large.txt"));
        int lines = 0;
        {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            QByteArray chunk;
            // The loop ends only after a flush, so no partial chunk is left behind; each flush
            // writes at least 1 MiB and at most 1 MiB plus one line.
            for (qint64 written = 0; written < large_file_size;) {
                chunk += large_file_line(lines++);
                if (chunk.size() >= (1 << 20)) {
                    written += out.write(chunk);
                    chunk.clear();
                }
            }
        }
        // The size written to disk, not large_file_size, is what the memory and save checks use.
        const qint64 size = QFileInfo(file).size();
        // Only the measured branch below reads this, so the sanitizer build would otherwise warn
        // about an unused value.
        [[maybe_unused]] const qint64 peak_before = peak_resident_bytes();

        QVERIFY(session->open(file));
        const TextBuffer &buffer = area()->buffer();
        // Every written line ends in a line feed, so the buffer has one more line, left empty,
        // after the last one.
        QCOMPARE(buffer.line_count(), lines + 1);
        for (int i = 0; i < lines; ++i) {
            // A QFAIL only on a mismatch avoids millions of QCOMPARE calls, and the message names
            // the first line that differs.
            if (buffer.line_text(i + 1) != QString::fromUtf8(large_file_line(i)).chopped(1))
                QFAIL(qPrintable(QStringLiteral("line %1 differs").arg(i + 1)));
        }
        QCOMPARE(buffer.line_text(lines + 1), QString());
        // Opening leaves the caret at the end of the text, on the empty last line.
        QCOMPARE(area()->cursor_position(), (TextPosition{lines + 1, 0}));
#ifndef EDITOR_TEST_ASAN
        // The file's bytes, its text and the lines: a few times the file, not more. (The
        // sanitizer keeps freed memory aside for a while, so its run does not measure.)
        const qint64 growth = peak_resident_bytes() - peak_before;
        qInfo("%lld MB more at the peak for a %lld MB file", growth >> 20, size >> 20);
        // Example: for a file of about 200 MB, the peak may rise by up to about 1600 MB.
        QVERIFY2(
            growth < 8 * size,
            qPrintable(
                QStringLiteral("%1 MB more for a %2 MB file").arg(growth >> 20).arg(size >> 20)));
#endif
        // The typed text lands at the caret, which opening left on the empty last line.
        QTest::keyClicks(area(), QStringLiteral("end"));
        QCoreApplication::processEvents();
        QCOMPARE(buffer.line_text(lines + 1), QStringLiteral("end"));

        const QString saved = path(QStringLiteral("saved.txt"));
        QVERIFY(session->save(saved));
        // The saved file is the original followed by "end" with no line feed after it: three bytes
        // more.
        QCOMPARE(QFileInfo(saved).size(), size + 3);
        QFile original(file);
        QFile copy(saved);
        QVERIFY(original.open(QIODevice::ReadOnly) && copy.open(QIODevice::ReadOnly));
        // The two files are compared in 1 MiB pieces, so neither is read into memory whole.
        while (!original.atEnd()) {
            const QByteArray expected = original.read(1 << 20);
            if (copy.read(expected.size()) != expected)
                QFAIL("the saved file differs");
        }
        // Once the original is used up, exactly the typed "end" must remain in the copy.
        QCOMPARE(copy.readAll(), QByteArray("end"));
    }

    void long_line_without_line_feeds()
    {
        constexpr int length = 10 << 20;
        QByteArray bytes;
        bytes.reserve(length);
        // Pieces of five ASCII bytes, with one three-byte character in every 1000, repeat every
        // 4998 bytes; the last piece can overshoot length by up to four bytes.
        for (int i = 0; bytes.size() < length; ++i)
            bytes += i % 1000 == 999 ? "中" : "word ";
        // length − 6 = 10485754, which lies 4948 bytes into a 4998-byte period, inside an ASCII
        // run, so the cut splits no character and the file ends up three bytes longer than length.
        bytes.truncate(length - 6);
        bytes += "的终点";  // 9 bytes: the line ends in the middle of no character
        QVERIFY(write_bytes(path(QStringLiteral("line.txt")), bytes));

        QVERIFY(session->open(path(QStringLiteral("line.txt"))));
        const QString expected = QString::fromUtf8(bytes);
        QCOMPARE(area()->buffer().line_count(), 1);
        // QVERIFY instead of QCOMPARE, because a failing QCOMPARE would print both ten-megabyte
        // strings.
        QVERIFY(area()->buffer().line_text(1) == expected);
        QCoreApplication::processEvents();

        // Editing at either end and finding near the end stay exact.
        QTest::keyClick(area(), Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClicks(area(), QStringLiteral("A"));
        QTest::keyClick(area(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(area(), QStringLiteral("Z"));
        QCoreApplication::processEvents();
        QCOMPARE(area()->buffer().line_count(), 1);
        QVERIFY(area()->buffer().line_text(1) == u'A' + expected + u'Z');
        session->editor->search_in_text(QStringLiteral("终点Z"));
        QCOMPARE(session->editor->find_state().matches.size(), 1);
        // In "A" + expected + "Z", the term's first character sits at column expected.size() − 1,
        // one column after its place in expected because of the added A; the caret must land on
        // the start of the match.
        QCOMPARE(area()->cursor_position(), (TextPosition{1, int(expected.size()) - 1}));
        QCoreApplication::processEvents();
        // An empty string means the session found every invariant it checks intact.
        QCOMPARE(session->broken_invariant(), QString());
    }

    void binary_file_comes_back_byte_for_byte()
    {
        // Pieces and the number of U+FFFD each yields.
        const QList<std::pair<QByteArray, int>> pieces = {
            {QByteArray(7, '\0'), 0},
            {"\xFF", 1},
            {"\xC0\xAF", 2},
            {"\xED\xA0\x80", 3},
            {"\xF0\x80\x80\x80", 4},
            {"\xE4\xB8", 1},
            {"\xF4\x90\x80\x80", 4},
            {"\x80\xBF", 2},
            {"\xE4\xB8\xAD", 0},
            {"\xF0\x9F\x98\x80", 0},
            {"\r\n", 0},
            {"\xEF\xBB\xBF", 0},
        };
        QByteArray bytes;
        int replacements = 0;
        int nuls = 0;
        for (int i = 0; i < 3000; ++i) {
            // The index (i·7 + i/5) mod 12 mixes the order of the pieces: i = 0 gives piece 0, i =
            // 1 gives piece 7, and i = 5 gives (35 + 1) mod 12 = 0.
            const auto &[piece, yields] = pieces[(i * 7 + i / 5) % pieces.size()];
            bytes += piece;
            replacements += yields;
            nuls += int(piece.count('\0'));
        }
        bytes += "\xE4";  // cut short at the very end
        ++replacements;
        QVERIFY(write_bytes(path(QStringLiteral("binary.bin")), bytes));

        QVERIFY(session->open(path(QStringLiteral("binary.bin"))));
        const QString opened = session->text();
        QCOMPARE(opened.count(QChar(u'\0')), nuls);
        QCOMPARE(opened.count(QChar::ReplacementCharacter), replacements);
        // The U+FFFDs must not leave a lone surrogate in the UTF-16 text.
        QVERIFY(opened.isValidUtf16());
        QCoreApplication::processEvents();

        // The ill-formed bytes are written back in place of their U+FFFDs, the NULs stay,
        // and no line feed stands alone to gain a CR: the file comes back as it was.
        QVERIFY(session->save(path(QStringLiteral("first.txt"))));
        // QVERIFY instead of QCOMPARE keeps a failure from printing the binary contents.
        QVERIFY(read_bytes(path(QStringLiteral("first.txt"))) == bytes);
        QVERIFY(session->open(path(QStringLiteral("first.txt"))));
        // Reopening the saved file must give the same text, replacement characters included.
        QCOMPARE(session->text(), opened);
    }

    void file_changing_between_dialog_and_read_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("text");  // null: the text stays as it was
        QTest::newRow("deleted") << QStringLiteral("delete") << QString();
        QTest::newRow("rewritten: the new contents are read")
            << QStringLiteral("rewrite") << QStringLiteral("rewritten\n");
        // An empty file opens as one empty line, which text() reports as a single line feed.
        QTest::newRow("emptied") << QStringLiteral("truncate") << QStringLiteral("\n");
        QTest::newRow("replaced by a FIFO") << QStringLiteral("fifo") << QString();
        QTest::newRow("replaced by a folder") << QStringLiteral("folder") << QString();
        QTest::newRow("replaced by a link to /dev/zero") << QStringLiteral("zero") << QString();
    }

    void file_changing_between_dialog_and_read()
    {
        QFETCH(QString, change);
        QFETCH(QString, text);
        const QString file = path(QStringLiteral("moving.txt"));
        QVERIFY(write_bytes(file, "original contents"));
        fill_editor();
        // act is handed to session->open together with the path, and it makes the row's change to
        // the chosen file.
        const auto act = [&] {
            const QByteArray name = QFile::encodeName(file);
            // Every change except rewriting and emptying first removes the file, which frees the
            // path for the FIFO, folder or link.
            if (change != QStringLiteral("rewrite") && change != QStringLiteral("truncate"))
                QFile::remove(file);
            if (change == QStringLiteral("rewrite"))
                write_bytes(file, "rewritten");
            else if (change == QStringLiteral("truncate"))
                write_bytes(file, QByteArray());
            else if (change == QStringLiteral("fifo"))
                mkfifo(name.constData(), 0644);
            else if (change == QStringLiteral("folder"))
                QDir().mkdir(file);
            else if (change == QStringLiteral("zero"))
                QFile::link(QStringLiteral("/dev/zero"), file);
        };
        {
            // Opening a FIFO that has no writer blocks for reading, and /dev/zero never ends, so a
            // hang here would otherwise stall the run.
            HangGuard guard(60);
            // open must report success in every row; whether the text changed is checked below.
            QVERIFY(session->open(file, act));
        }
        if (text.isNull()) {
            verify_editor_unchanged();
        } else {
            QCOMPARE(session->text(), text);
            // After a successful read of the new contents, the earlier selection is gone.
            QCOMPARE(area()->selection_ranges(), QList<TextRange>());
        }
    }

    void file_written_while_read_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("text");  // null: refused, the text stays as it was
        // Each read takes the file in pieces of 4 KiB, and the change is made after a piece.
        QTest::newRow("start rewritten in every read")
            << QStringLiteral("start always") << QString();
        // Only the first read sees a change, so the second read is whole and gives the B's.
        QTest::newRow("start rewritten once: the second read is whole")
            << QStringLiteral("start once") << QStringLiteral("B").repeated(64 * 1024) + u'\n';
        // The last 4 KiB are rewritten before the reader reaches them, so the first read is
        // already consistent.
        QTest::newRow("end rewritten ahead of the reader: one consistent read")
            << QStringLiteral("end once")
            << QStringLiteral("A").repeated(60 * 1024) + QStringLiteral("B").repeated(4 * 1024) +
                   u'\n';
        QTest::newRow("a log that grows while read opens as read")
            << QStringLiteral("grow") << QStringLiteral("A").repeated(64 * 1024) + u'\n';
        // The file is cut to 1 KiB during the first read, and the second read gives those 1024
        // A's.
        QTest::newRow("cut short while read: the second read is whole")
            << QStringLiteral("cut") << QStringLiteral("A").repeated(1024) + u'\n';
    }

    // A file that another program writes while it is read never opens as a mix of its old and
    // new bytes: it is read again, and refused with 文件在读取时被更改 if it changes again.
    void file_written_while_read()
    {
        QFETCH(QString, change);
        QFETCH(QString, text);
        const QString file = path(QStringLiteral("written.txt"));
        QVERIFY(write_bytes(file, QByteArray(64 * 1024, 'A')));
        fill_editor();
        int reads = 0;
        qint64 previous = 0;
        bool changed_in_this_read = false;
        qint64 appended = 0;
        // Each write opens the file for reading and writing, so bytes past at are kept and the
        // file never shrinks.
        const auto write_at = [&](qint64 at, const QByteArray &bytes) {
            QFile writer(file);
            return writer.open(QIODevice::ReadWrite) && writer.seek(at) &&
                   writer.write(bytes) == bytes.size();
        };
        // Called with the number of bytes read so far in the current read.
        const auto act = [&](qint64 read, qint64) {
            // A count lower than the last one means the file is being read again from the start.
            if (read < previous)
                changed_in_this_read = false;  // a new read began
            previous = read;
            // At most one change per read, made once 8 KiB (two pieces) have been read.
            if (read >= 8 * 1024 && !changed_in_this_read) {  // once per read, early in it
                changed_in_this_read = true;
                ++reads;
                if (change == QStringLiteral("start always") ||
                    (change == QStringLiteral("start once") && reads == 1))
                    write_at(0, QByteArray(64 * 1024, reads == 1 ? 'B' : 'C'));
                else if (change == QStringLiteral("end once") && reads == 1)
                    write_at(60 * 1024, QByteArray(4 * 1024, 'B'));
                else if (change == QStringLiteral("cut") && reads == 1)
                    QFile::resize(file, 1024);
            }
            // Growing is not tied to reads: every call appends 1 KiB after the original 64 KiB,
            // until 16 KiB have been added.
            if (change == QStringLiteral("grow") && appended < 16 * 1024) {
                write_at(64 * 1024 + appended, QByteArray(1024, 'G'));
                appended += 1024;
            }
            return true;
        };
        FileFailure failure;
        // load_document is called directly so the test can pass its own progress callback and the
        // 4 KiB piece size.
        const bool opened = load_document(*area(), file, &failure, act, 4 * 1024);
        if (text.isNull()) {
            QVERIFY(!opened);
            // failure_message builds the text the user sees from the command, the path and the
            // failure; it must be the changed-while-read message with the path filled in.
            QCOMPARE(failure_message(DocumentCommand::open, file, failure),
                     QStringLiteral("无法打开“%1”：文件在读取时被更改。").arg(file));
            verify_editor_unchanged();
        } else if (change == QStringLiteral("grow")) {
            // The bytes of one read: the old ones and what had been added by its end.
            QVERIFY(opened);
            const QString now = session->text();
            QVERIFY(now.startsWith(text.chopped(1)));
            // text holds 65537 characters, so everything after the 65536 A's, up to the final line
            // feed, must be G's: if 16 KiB were added, that is 16384 G's.
            QCOMPARE(now.mid(text.size() - 1).chopped(1), QString(now.size() - text.size(), u'G'));
        } else {
            QVERIFY(opened);
            QVERIFY(session->text() == text);
        }
    }

    // The dialog adds ".txt" to a name without a dot, so devices are reached by names with one.
    void special_files_never_hang_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO without a writer") << QStringLiteral("fifo");
        QTest::newRow("FIFO that a writer holds open") << QStringLiteral("held fifo");
        QTest::newRow("the zero device under a text file's name") << QStringLiteral("device");
        QTest::newRow("link to /dev/zero") << QStringLiteral("/dev/zero");
        QTest::newRow("link to /dev/urandom") << QStringLiteral("/dev/urandom");
    }

    void special_files_never_hang()
    {
        QFETCH(QString, kind);
        const QString file = path(QStringLiteral("special.txt"));
        const QByteArray name = QFile::encodeName(file);
        int writer = -1;
        // Both FIFO rows end in "fifo".
        if (kind.endsWith(QStringLiteral("fifo"))) {
            QCOMPARE(mkfifo(name.constData(), 0644), 0);
            if (kind.startsWith(QStringLiteral("held"))) {
                // Opening a FIFO for reading and writing does not block, and the descriptor keeps
                // a writer present, so a reader gets "data" but never reaches the end of the file.
                writer = ::open(name.constData(), O_RDWR | O_CLOEXEC);
                QVERIFY(writer >= 0);
                QCOMPARE(::write(writer, "data", 4), ssize_t(4));
            }
        } else if (kind == QStringLiteral("device")) {
            // Creating a device node needs privileges that a test often lacks, so the row is
            // skipped instead of failed.
            if (mknod(name.constData(), S_IFCHR | 0644, makedev(1, 5)) != 0)
                QSKIP("device nodes cannot be made here");
        } else {
            // In the other rows, kind is the path the link points to.
            QVERIFY(QFile::link(kind, file));
        }
        fill_editor();
        {
            HangGuard guard(60);
            // Each special file must be refused, and the editor keeps its earlier text, caret and
            // selection.
            QVERIFY(session->open(file));
        }
        // The writer stays open until the open has returned, so the FIFO never reaches its end
        // during the read.
        if (writer >= 0)
            ::close(writer);
        verify_editor_unchanged();
    }

    void awkward_file_name_for_open_save_and_print()
    {
        // Qt's dialog reads a double quote as the start of one of several names, and Windows
        // refuses it in names: the dialog-chosen names have single quotes only.
        const QString name = QStringLiteral("-打开 'single' 文件 名.txt");
        QVERIFY(write_bytes(path(name), "opened by name\n"));
        QVERIFY(session->open(path(name)));
        // text() adds one line feed to the buffer, so the file's single line feed appears doubled
        // here.
        QCOMPARE(session->text(), QStringLiteral("opened by name\n\n"));

        const QString saved = QStringLiteral("-保存 'single' 名.txt");
        QVERIFY(session->save(path(saved)));
        // Saving writes the buffer without the line feed that text() adds.
        QCOMPARE(read_bytes(path(saved)), QByteArray("opened by name\n"));
        // No other file may be left in the folder, only the opened one and the saved one.
        QCOMPARE(QDir(folder->path()).entryList(QDir::Files, QDir::Name),
                 (QStringList{saved, name}));

        // The print file's path, taken from a temporary folder with such a name, reaches lp
        // intact, as one argument after the end of its options.
        const QString print_folder = QStringLiteral("-打印 'single' \"double\" 目录");
        QVERIFY(QDir(folder->path()).mkdir(print_folder));
        const StandInLp lp;
        const QString old_folder = QDir::currentPath();
        const QByteArray old_tmpdir = qgetenv("TMPDIR");
        // The QTest macros return from the function when they fail, so the guard restores TMPDIR
        // and the working folder on every path out.
        const auto restore = qScopeGuard([&] {
            qputenv("TMPDIR", old_tmpdir);
            QDir::setCurrent(old_folder);
        });
        // TMPDIR is a relative name, so the current folder is set to make it resolve inside the
        // test's folder.
        QDir::setCurrent(folder->path());
        qputenv("TMPDIR", QFile::encodeName(print_folder));
        session->editor->print_file();
        // QTRY_VERIFY_WITH_TIMEOUT handles events while it waits up to ten seconds for lp to be
        // called.
        QTRY_VERIFY_WITH_TIMEOUT(!lp.arguments().isEmpty(), 10000);
        // The print file, and beside it the PDF drawn from it that goes to lp.
        const QDir printed(path(print_folder));
        QCOMPARE(printed.entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 2);
        const QStringList text_files = printed.entryList({QStringLiteral("*.txt")});
        const QStringList pdfs = printed.entryList({QStringLiteral("*.pdf")});
        QCOMPARE(text_files.size(), 1);
        QCOMPARE(pdfs.size(), 1);
        // lp must get "--" and then the PDF's full path as one intact argument; arguments() lists
        // them one per line.
        QCOMPARE(lp.arguments(), "--\n" + QFile::encodeName(printed.filePath(pdfs.first())) + '\n');
        QCOMPARE(read_bytes(printed.filePath(text_files.first())), QByteArray("opened by name\n"));
    }

    void long_find_term_data()
    {
        constexpr int length = 100000;
        // term is 100000 characters: 99999 a's and a closing b.
        const QString term = QString(length - 1, u'a') + u'b';
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("term");
        QTest::addColumn<int>("matches");
        QTest::addColumn<TextPosition>("first");
        QTest::newRow("longer than the text")
            << QStringLiteral("ab\nab") << term << 0 << TextPosition{};
        QTest::newRow("three times in the text")
            << QStringLiteral("x") + term + term + u'\n' + term << term << 3 << TextPosition{1, 1};
        // The b is the 400001st character, so the only match starts at column 400001 − 100000 =
        // 300001, that is 3·length + 1.
        QTest::newRow("almost everywhere in a long line")
            << QString(4 * length, u'a') + u'b' << term << 1 << TextPosition{1, 3 * length + 1};
        QTest::newRow("almost everywhere, the mismatch first")
            << QString(4 * length, u'a') << u'b' + QString(length - 1, u'a') << 0 << TextPosition{};
        const QString lines = QStringLiteral("line\n").repeated(length / 5);
        // lines is 100000 characters, and the doubled block holds it at 20001 offsets; only 2
        // matches are expected, so matches do not overlap.
        QTest::newRow("twenty thousand line feeds")
            << QStringLiteral("start\n") + lines + lines + QStringLiteral("end") << lines << 2
            << TextPosition{2, 0};
        QTest::newRow("line ends almost everywhere, the mismatch last")
            << QStringLiteral("x\n").repeated(length)
            << QStringLiteral("x\n").repeated(length / 2 - 1) + u'y' << 0 << TextPosition{};
        // Without overlap, 100000 emoji give exactly two matches of 50000, the first after the
        // leading character at column 1.
        QTest::newRow("astral characters")
            << QStringLiteral("中") + QStringLiteral("😀").repeated(length)
            << QStringLiteral("😀").repeated(length / 2) << 2 << TextPosition{1, 1};
    }

    void long_find_term()
    {
        QFETCH(QString, text);
        QFETCH(QString, term);
        QFETCH(int, matches);
        QFETCH(TextPosition, first);
        area()->set_text(text);
        session->editor->find_text();
        QVERIFY(session->editor->find_window().entry());
        session->editor->find_window().entry()->setText(term);
        // A QLineEdit holds 32767 characters by default and cuts longer text, so the entry must
        // keep the whole term.
        QCOMPARE(session->editor->find_window().entry()->text().size(), term.size());

        QElapsedTimer clock;
        clock.start();
        session->editor->execute_find();
        session->editor->find_next();
        // Next and then previous go back to the first match, so current_index must be 0 again.
        session->editor->find_previous();
        QCoreApplication::processEvents();
        // Generous: a search that compares the term at every place takes minutes here.
        QVERIFY2(clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(session->editor->find_state().matches.size(), matches);
        QCOMPARE(session->editor->find_state().search_term, term);
        if (matches > 0) {
            QCOMPARE(session->editor->find_state().matches.first().start_pos, first);
            QCOMPARE(session->editor->find_state().current_index, 0);
            // value(0) gives an empty range when nothing is highlighted, which then fails the
            // comparison below.
            const TextRange shown = area()->highlight_ranges().value(0);
            QCOMPARE(area()->buffer().text(shown), term);
        }
        QCOMPARE(session->broken_invariant(), QString());
    }

    void extreme_font_entries_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("expected_family");
        QTest::addColumn<int>("expected_size");
        const QString long_family =
            QStringLiteral("宋").repeated(5000) + QStringLiteral("Font").repeated(1250);
        QTest::newRow("ten thousand characters of family, a thousand digits of size")
            << long_family << QStringLiteral("9").repeated(1000) << long_family << max_font_size;
        QTest::newRow("padded with white space, digits with leading zeros")
            << u"\u3000 "_qs + long_family + u" \t"_qs << QStringLiteral("0").repeated(999) + u'7'
            << long_family << 7;
        QTest::newRow("a thousand zeros are rejected")
            << QStringLiteral("x").repeated(10000) << QStringLiteral("0").repeated(1000)
            << QStringLiteral("x").repeated(10000) << 18;
        QTest::newRow("a thousand full-width digits")
            << QStringLiteral("Noto Sans CJK SC") << QStringLiteral("１").repeated(1000)
            << QStringLiteral("Noto Sans CJK SC") << max_font_size;
    }

    void extreme_font_entries()
    {
        QFETCH(QString, family);
        QFETCH(QString, size);
        QFETCH(QString, expected_family);
        QFETCH(int, expected_size);
        area()->set_text(QStringLiteral("字体 text\n").repeated(50));
        QVERIFY(session->answer_font_dialog(&TextEditor::select_font, family, false));
        QVERIFY(session->answer_font_dialog(&TextEditor::select_font_size, size, false));
        QCoreApplication::processEvents();
        QCOMPARE(session->editor->current_font_family, expected_family);
        QCOMPARE(session->editor->current_font_size, expected_size);
        QCOMPARE(session->broken_invariant(), QString());
        // No modal dialog, such as an error box, may be left open after the entries.
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        // The editor still edits and shows the text at that size.
        QTest::keyClick(area(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(area(), QStringLiteral("ok"));
        QCoreApplication::processEvents();
        QVERIFY(session->text().endsWith(QStringLiteral("ok\n")));
    }
};

QTEST_MAIN(HostileInputTest)
#include "hostile_input_test.moc"
