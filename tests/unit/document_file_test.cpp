/*
 * Tests the document file layer. read_document_file and read_document_text must take a regular
 * file whole and refuse anything else, while write_document_file and write_print_file must write,
 * replace or write in place, keeping links, permissions and long paths. init gives each test
 * function a fresh temporary folder that other users may enter but not write, and cleanup removes
 * it. Steps inside an UnprivilegedScope are taken as that other user, so the rights on the folder
 * and its files decide what succeeds. The long-path rows come from one shared helper, and the last
 * test forks a saver and kills it part way.
 */
#include "document/document_file.h"
#include "document/document_reading.h"
#include "support/document_test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <QThread>

#include <sys/stat.h>
#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif

class DocumentFileTest : public QObject
{
    Q_OBJECT

private:
    // Made anew by init for each test function and reset by cleanup, so no test sees another
    // test's files.
    std::unique_ptr<QTemporaryDir> folder;

    QString path(const QString &name) const { return folder->filePath(name); }

    // A path of exactly `length` characters as a user gives it (no "\\?\" prefix) under
    // the test's folder, with the folders above it made: nested folders of 100
    // characters, then a file name that makes up the rest and ends in ".txt".
    QString long_path(int length) const
    {
        // Lengths are counted with native separators, the form whose length Windows limits, and
        // the test checks the built path the same way.
        QString native = QDir::toNativeSeparators(folder->path());
        // Each pass adds a separator and a 100-character folder while more than 130 characters
        // remain. For a length of 300 under a 20-character folder, the path grows to 121, then 222
        // characters, then takes a name of 77 characters (73 n's and ".txt"): 222 + 1 + 77 = 300.
        for (int index = 0; length - native.size() > 130; ++index)
            native += QDir::separator() + QString::number(index).leftJustified(100, u'd');
        const qsizetype name_length = length - native.size() - 1;
        native += QDir::separator() + QString(name_length - 4, u'n') + QStringLiteral(".txt");
        const QString path = QDir::fromNativeSeparators(native);
        // An empty result tells the caller the folders could not be made.
        if (!QDir().mkpath(QFileInfo(path).path()))
            return {};
        return path;
    }

    // A plain private function, not a slot, so QTest does not run it as a test; both long-path
    // data functions call it to share the same rows.
    static void long_path_lengths()
    {
        QTest::addColumn<int>("length");
        // MAX_PATH (260) counts the terminating NUL: 259 characters is the longest path
        // that Windows takes without long path support; a folder may have only 247.
        QTest::newRow("259 characters") << 259;
        QTest::newRow("260 characters") << 260;
        QTest::newRow("261 characters") << 261;
        QTest::newRow("300 characters") << 300;
        QTest::newRow("1000 characters") << 1000;
    }

private Q_SLOTS:
    void init()
    {
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
        // Reachable by the unprivileged user, not writable by it.
        QVERIFY(QFile::setPermissions(folder->path(), QFile::ReadOwner | QFile::WriteOwner |
                                                          QFile::ExeOwner | QFile::ReadOther |
                                                          QFile::ExeOther));
    }

    void cleanup() { folder.reset(); }

    void reads_regular_files_whole_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        // The explicit size of 5 keeps the NUL and the bytes after it, which a plain literal would
        // cut off at the NUL.
        QTest::newRow("NUL and ill-formed bytes kept raw") << QByteArray("a\0\xFF\r\n", 5);
        // A little over 3 MiB with NUL as its very last byte, so the read must return all of it,
        // final byte included.
        QByteArray large(3 * 1024 * 1024 + 7, 'x');
        large[large.size() - 1] = '\0';
        QTest::newRow("larger than one read") << large;
    }

    void reads_regular_files_whole()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(write_bytes(path("file.txt"), bytes));
        const std::optional<QByteArray> read = read_document_file(path("file.txt"));
        QVERIFY(read.has_value());
        QCOMPARE(*read, bytes);
    }

    void reads_through_a_symbolic_link()
    {
        SKIP_WITHOUT_POSIX_FILES();
        QVERIFY(write_bytes(path("target.txt"), "linked"));
        QVERIFY(QFile::link(path("target.txt"), path("link.txt")));
        // value_or turns a failed read into a visible mismatch instead of dereferencing an empty
        // optional.
        QCOMPARE(read_document_file(path("link.txt")).value_or("<none>"), QByteArray("linked"));
    }

    void refuses_what_is_not_a_readable_regular_file_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing") << QStringLiteral("missing.txt");
        QTest::newRow("directory") << QStringLiteral("folder.txt");
#ifdef Q_OS_UNIX
        QTest::newRow("FIFO without a writer") << QStringLiteral("fifo.txt");
        QTest::newRow("endless device") << QStringLiteral("/dev/zero");
        QTest::newRow("unreadable file") << QStringLiteral("secret.txt");
#endif
    }

    void refuses_what_is_not_a_readable_regular_file()
    {
        QFETCH(QString, name);
        // Every fixture is made for each row, so a row only chooses which name to try.
        QVERIFY(QDir(folder->path()).mkdir(QStringLiteral("folder.txt")));
#ifdef Q_OS_UNIX
        QCOMPARE(mkfifo(QFile::encodeName(path(QStringLiteral("fifo.txt"))).constData(), 0644), 0);
        QVERIFY(write_bytes(path(QStringLiteral("secret.txt")), "secret"));
        // Only the owner may write and nobody may read, so the unprivileged read is refused by the
        // file itself, not by the folder that init left readable to others.
        QVERIFY(QFile::setPermissions(path(QStringLiteral("secret.txt")), QFile::WriteOwner));
#endif

        UnprivilegedScope unprivileged;
        // absoluteFilePath leaves an absolute name such as /dev/zero as it is and places the other
        // names in the test folder.
        const QString refused = QDir(folder->path()).absoluteFilePath(name);
        QVERIFY(!read_document_file(refused).has_value());
        QVERIFY(!read_document_text(refused).has_value());
    }

    void writes_a_new_file()
    {
        QVERIFY(write_document_file(path("new.txt"), "new\n"));
        QCOMPARE(read_bytes(path("new.txt")), QByteArray("new\n"));
    }

    void long_paths_are_written_read_and_replaced_data()
    {
        long_path_lengths();
    }

    // Saving replaces a file through a temporary file beside it, whose name is longer
    // still; the folder holds only the file afterwards.
    void long_paths_are_written_read_and_replaced()
    {
        QFETCH(int, length);
        const QString file = long_path(length);
        QCOMPARE(QDir::toNativeSeparators(file).size(), length);
        // Eleven bytes: "first " (6), the three UTF-8 bytes of 文 and CR LF (2), which
        // read_document_text must decode while keeping the CR.
        const QByteArray first("first \xe6\x96\x87\r\n", 11);
        QVERIFY(write_document_file(file, first));
        QCOMPARE(read_document_file(file).value_or("<none>"), first);
        QCOMPARE(read_document_text(file).value_or(QStringLiteral("<none>")),
                 QStringLiteral("first 文\r\n"));
        QVERIFY(write_document_file(file, "second"));
        QCOMPARE(read_document_file(file).value_or("<none>"), QByteArray("second"));
        // Hidden files are listed too, so a temporary file left by either save would show up
        // beside the one name.
        QCOMPARE(QDir(QFileInfo(file).path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QFileInfo(file).fileName()});
    }

    void print_file_is_kept_in_a_long_folder_data()
    {
        long_path_lengths();
    }

    // The folder for the file to print is the user's temporary folder, which may be deep.
    void print_file_is_kept_in_a_long_folder()
    {
        QFETCH(int, length);
        const QString long_folder = QFileInfo(long_path(length)).path();
        QVERIFY(!long_folder.isEmpty());
        const QByteArray bytes("print me\r\n");
        const std::optional<QString> kept = write_print_file(long_folder, bytes);
        QVERIFY(kept.has_value());
        QCOMPARE(QFileInfo(*kept).absolutePath(), QFileInfo(long_folder).absoluteFilePath());
        QVERIFY(kept->endsWith(QStringLiteral(".txt")));
        QCOMPARE(read_bytes(*kept), bytes);
    }

    void replacing_keeps_permissions()
    {
        SKIP_WITHOUT_POSIX_FILES();
        const auto permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
        QVERIFY(write_bytes(path("kept.txt"), "old"));
        QVERIFY(QFile::setPermissions(path("kept.txt"), permissions));
        QVERIFY(write_document_file(path("kept.txt"), "new"));
        QCOMPARE(read_bytes(path("kept.txt")), QByteArray("new"));
        // Owner, group and other; the "user" bits only repeat those of whoever runs the test.
        constexpr int mode_bits = 0x7077;
        QCOMPARE(int(QFile::permissions(path("kept.txt"))) & mode_bits,
                 int(permissions) & mode_bits);
    }

    void writing_through_a_symbolic_link_keeps_the_link()
    {
        SKIP_WITHOUT_POSIX_FILES();
        QVERIFY(write_bytes(path("target.txt"), "old"));
        QVERIFY(QFile::link(path("target.txt"), path("link.txt")));
        QVERIFY(write_document_file(path("link.txt"), "new"));
        QVERIFY(QFileInfo(path("link.txt")).isSymLink());
        QCOMPARE(read_bytes(path("target.txt")), QByteArray("new"));
    }

    void folder_without_room_for_a_temporary_file_is_written_in_place()
    {
        SKIP_WITHOUT_POSIX_FILES();
        // The folder forbids new files, but the file itself may be written.
        QVERIFY(write_bytes(path("open.txt"), "old contents"));
        // Others may read and write the file itself, while init left the folder closed to their
        // writes.
        QVERIFY(QFile::setPermissions(path("open.txt"), QFile::ReadOwner | QFile::WriteOwner |
                                                            QFile::ReadOther | QFile::WriteOther));
        {
            UnprivilegedScope unprivileged;
            QVERIFY(write_document_file(path("open.txt"), "new"));
            // A new file needs a new entry in the folder, which the unprivileged user may not add,
            // so this write must fail.
            QVERIFY(!write_document_file(path("created.txt"), "new"));
        }
        QCOMPARE(read_bytes(path("open.txt")), QByteArray("new"));
        QVERIFY(!QFileInfo::exists(path("created.txt")));
        // Only open.txt remains, so neither the in-place write nor the refused one leaves a
        // temporary file behind.
        QCOMPARE(QDir(folder->path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("open.txt")});
    }

    void save_in_place_killed_part_way_leaves_old_new_or_a_copy_data()
    {
        QTest::addColumn<int>("delay_ms");
        for (int delay_ms : {0, 5, 30, 100, 300, 1000})
            QTest::addRow("killed after %d ms", delay_ms) << delay_ms;
    }

    // A save in place killed at any moment leaves the target old or new, or else the copy of
    // the old contents in the temporary folder, byte for byte.
    void save_in_place_killed_part_way_leaves_old_new_or_a_copy()
    {
#ifndef Q_OS_LINUX
        QSKIP("kills a child process that writes as another user");
#else
        QFETCH(int, delay_ms);
        const QString target = path("big.txt");
        // Both contents are 72 MiB (9 bytes × 8 Mi and 3 bytes × 24 Mi), long enough that a kill
        // can land in the middle of the write.
        const QByteArray old_bytes = QByteArray("old line\n").repeated(8 << 20);
        const QByteArray new_bytes = QByteArray("NEW").repeated(24 << 20);
        QVERIFY(write_bytes(target, old_bytes));
        QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner |
                                                  QFile::ReadOther | QFile::WriteOther));
        QVERIFY(QDir(folder->path()).mkdir(QStringLiteral("temporary")));
        const QString copies = path("temporary");
        // 0x7777 sets every permission flag, so the unprivileged child may create its copy of the
        // old contents here.
        QVERIFY(QFile::setPermissions(copies, QFile::Permissions(0x7777)));
        // Set before fork so that the child inherits it; the copy of the old contents is expected
        // in this folder.
        qputenv("TMPDIR", QFile::encodeName(copies));

        const pid_t saver = fork();
        if (saver == 0) {
            UnprivilegedScope unprivileged;
            // _exit ends the child at once with the save's result as its status, without running
            // the exit handlers of the forked copy of the test process.
            _exit(write_document_file(target, new_bytes) ? 0 : 1);
        }
        QVERIFY(saver > 0);
        QThread::msleep(delay_ms);
        // The kill may come after the save has already ended; waitpid reaps the child in either
        // case.
        kill(saver, SIGKILL);
        int status = 0;
        QCOMPARE(waitpid(saver, &status, 0), saver);
        qunsetenv("TMPDIR");

        const QByteArray now = read_bytes(target);
        const QStringList left = QDir(copies).entryList(QDir::Files | QDir::Hidden);
        qInfo("after %d ms: the target is %s", delay_ms,
              now == new_bytes   ? "new"
              : now == old_bytes ? "old"
                                 : "neither (the copy holds the old)");
        // An old or a new target is a complete outcome; only a target that is neither must be
        // backed by a copy.
        if (now == new_bytes || now == old_bytes)
            return;
        QCOMPARE(left.size(), 1);
        // The single copy must carry the target's name with the fixed prefix and hold the old
        // contents byte for byte.
        QVERIFY2(left.first().startsWith(QStringLiteral("big-保存前-")), qPrintable(left.first()));
        QVERIFY(read_bytes(QDir(copies).filePath(left.first())) == old_bytes);
#endif
    }
};

QTEST_GUILESS_MAIN(DocumentFileTest)
#include "document_file_test.moc"
