/*
 * Drives a shown editor through saves and prints that fail on the disk and checks that each
 * failure leaves the editor's text, caret, selection and invariants alone, leaves the old file's
 * bytes and the folder's listing as they were, and shows the expected message box. The stage
 * string of each data row selects the setup: permissions taken away, a file size limit, an
 * append-only flag, or a small mounted file system that is full. init gives every test function a
 * fresh temporary folder and a fresh EditorSession, and cleanup clears any append-only flag before
 * either is destroyed. The two helpers in the unnamed namespace use Linux ioctl and statvfs calls
 * directly.
 */
#include "support/document_test_support.h"
#include "support/mounted_disk.h"
#include "support/text_position_testing.h"
#include "widgets/editor_session.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// The write bits for others in read_write and open_folder decide what a save made under
// UnprivilegedScope may do; closed_folder drops WriteOther, so such a save can enter and list the
// folder but cannot create a file in it.
constexpr QFile::Permissions read_only = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
constexpr QFile::Permissions read_write = read_only | QFile::WriteOwner | QFile::WriteOther;
constexpr QFile::Permissions closed_folder =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther;
constexpr QFile::Permissions open_folder = closed_folder | QFile::WriteOther;

// Sets or clears the file system's append-only flag, which forbids replacing the file.
bool set_append_only(const QString &path, bool on)
{
    // The flags are read and set through this descriptor, so opening for reading is enough.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    // Only FS_APPEND_FL is changed and the other flags are written back as read; if reading them
    // fails, setting is skipped and false is returned, which the test turns into a skip.
    bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_APPEND_FL : flags & ~FS_APPEND_FL;
    done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return done;
}

// Fills the file system of the folder until it refuses another byte, then gives back as many
// whole blocks as fit in free_bytes. Returns whether that worked.
bool fill_disk_leaving(const QString &folder, qint64 free_bytes)
{
    // The filler stays in the folder after this returns, so the tests expect it in the listing.
    const QByteArray filler = QFile::encodeName(folder + QStringLiteral("/filler"));
    const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const QByteArray block(4096, 'f');
    off_t size = 0;
    // The loop stops at the first write that returns 0 or -1; only -1 with errno ENOSPC counts as
    // a full disk below.
    for (ssize_t written; (written = ::write(fd, block.constData(), size_t(block.size()))) > 0;)
        size += written;
    struct statvfs disk = {};
    const bool filled = errno == ENOSPC && ::fstatvfs(fd, &disk) == 0;
    // Rounds free_bytes down to whole blocks: with 4096-byte blocks, 8189 gives back 4096, 16381
    // gives back 12288, and 1021 gives back nothing.
    const off_t given_back = off_t(free_bytes / qint64(disk.f_bsize) * qint64(disk.f_bsize));
    // Shrinking the filler frees the blocks given back; the size check keeps the new length from
    // going below zero.
    const bool done = filled && given_back <= size && ::ftruncate(fd, size - given_back) == 0;
    ::close(fd);
    return done;
}

}  // namespace

class FailingDiskTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<EditorSession> session;
    // Path whose append-only flag is set; such a file cannot be removed, so cleanup must clear the
    // flag before the folder is deleted.
    QString append_only;

    QString path(const QString &name) const { return folder->filePath(name); }
    TextArea *area() const { return session->area(); }

    // A megabyte of text with a caret and a selection, none of which a failure may change.
    static QString large_text() { return QStringLiteral("新的文字 new text\n").repeated(50000); }
    // Puts the megabyte text in place with the caret at 7:3 and one selection from 2:1 to 4:2, the
    // state that verify_editor_unchanged expects.
    void fill_editor()
    {
        area()->set_text(large_text());
        area()->set_cursor_position({7, 3});
        area()->add_selection({2, 1}, {4, 2});
    }
    void verify_editor_unchanged()
    {
        // The buffer's whole text ends with one newline more than the text set, so the expected
        // value appends it.
        QVERIFY(session->text() == large_text() + u'\n');
        QCOMPARE(area()->cursor_position(), (TextPosition{7, 3}));
        QCOMPARE(area()->selection_ranges(), (QList<TextRange>{{{2, 1}, {4, 2}}}));
        QCOMPARE(session->broken_invariant(), QString());
        // A failure box or dialog still open here would mean the answering helpers missed it.
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

private Q_SLOTS:
    void init()
    {
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
        // Others may write here too, so code run under UnprivilegedScope can still reach and
        // change the folders made inside.
        QVERIFY(QFile::setPermissions(folder->path(), open_folder));
        session = std::make_unique<EditorSession>();
    }
    // The flag is cleared first, and the editor is destroyed before the folder is removed.
    void cleanup()
    {
        if (!append_only.isEmpty())
            set_append_only(append_only, false);
        append_only.clear();
        session.reset();
        folder.reset();
    }

    // stage picks the setup in the test, existing says whether an old file is written first, and
    // reason is the text the failure box must give.
    void failed_save_keeps_the_old_file_data()
    {
        QTest::addColumn<QString>("stage");
        QTest::addColumn<bool>("existing");
        QTest::addColumn<QString>("reason");
        const QString denied = QStringLiteral("拒绝访问");
        const QString too_large = QStringLiteral("文件太大");
        const QString full = QStringLiteral("磁盘已满");
        QTest::newRow("cannot create: new file in a read-only folder")
            << QStringLiteral("read-only folder") << false << denied;
        QTest::newRow("cannot create: read-only file")
            << QStringLiteral("read-only file") << true << denied;
        QTest::newRow("write fails part-way") << QStringLiteral("size limit") << true << too_large;
        QTest::newRow("write fails part-way in a folder that forbids new files")
            << QStringLiteral("size limit, read-only folder") << true << too_large;
        QTest::newRow("final rename fails") << QStringLiteral("append-only file") << true << denied;
        QTest::newRow("disk full") << QStringLiteral("small disk") << true << full;
        QTest::newRow("disk full, new file") << QStringLiteral("small disk") << false << full;
    }

    void failed_save_keeps_the_old_file()
    {
        QFETCH(QString, stage);
        QFETCH(bool, existing);
        QFETCH(QString, reason);
        QVERIFY(QDir(folder->path()).mkdir(QStringLiteral("target")));
        const QString target_folder = path(QStringLiteral("target"));
        const QString target = target_folder + QStringLiteral("/old file.txt");
        std::optional<MountedDisk> disk;
        // A 64 KB file system mounted on the target folder is too small for the megabyte text.
        if (stage == QStringLiteral("small disk")) {
            disk.emplace(target_folder, "size=64k,mode=0777");
            if (!disk->mounted())
                QSKIP("no file system of our own can be mounted here");
        }
        // The old bytes hold CR LF, a NUL and 0xFF; giving the length explicitly keeps the
        // embedded NUL, and the minus one drops only the terminating one.
        const char old_bytes[] = "old contents\r\n\0\xFF kept byte for byte";
        const QByteArray old(old_bytes, sizeof old_bytes - 1);
        if (existing) {
            QVERIFY(write_bytes(target, old));
            QVERIFY(QFile::setPermissions(
                target, stage == QStringLiteral("read-only file") ? read_only : read_write));
        }
        // Matches both the read-only folder row and the size limit row whose folder forbids new
        // files.
        if (stage.contains(QStringLiteral("read-only folder")))
            QVERIFY(QFile::setPermissions(target_folder, closed_folder));
        if (stage == QStringLiteral("append-only file")) {
            if (!set_append_only(target, true))
                QSKIP("the file system has no append-only flag here");
            append_only = target;
        }
        // Listed before the save so that any temporary or backup file a failed save leaves behind
        // shows up as a difference.
        const QStringList before =
            QDir(target_folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);

        fill_editor();
        {
            std::optional<UnprivilegedScope> nobody;
            // Three stages contain "read-only"; each must be seen as the unprivileged user, for
            // whom the permissions set above apply.
            if (stage.contains(QStringLiteral("read-only")))
                nobody.emplace();
            std::optional<FileSizeLimitScope> limit;
            // The megabyte text is far longer than a 64 KB limit, so the write stops part-way.
            if (stage.startsWith(QStringLiteral("size limit")))
                limit.emplace(64 * 1024);
            // save reports only that the dialog let the path through; the failure itself is proved
            // by the checks after the scopes have ended.
            QVERIFY(session->save(target));
        }
        verify_editor_unchanged();
        QCOMPARE(QDir(target_folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System),
                 before);
        if (existing)
            QCOMPARE(read_bytes(target), old);
        QCOMPARE(failure_box_mismatch(session->failures, session->main_window.get(),
                                      QStringLiteral("保存"), reason, target),
                 QString());
    }

    // Qt 6.4's QSaveFile::commit() reports success when its last buffered write fails, and
    // puts the short file in place of the old one: small texts never fail in write().
    void small_text_on_a_nearly_full_disk_keeps_the_old_file_data()
    {
        // Each size is the length of the text to save, from one byte up to 16 KB.
        QTest::addColumn<int>("size");
        QTest::newRow("1 byte") << 1;
        QTest::newRow("8 KB") << 8 * 1024;
        QTest::newRow("16 KB") << 16 * 1024;
    }

    void small_text_on_a_nearly_full_disk_keeps_the_old_file()
    {
        QFETCH(int, size);
        QVERIFY(QDir(folder->path()).mkdir(QStringLiteral("target")));
        const QString target_folder = path(QStringLiteral("target"));
        MountedDisk disk(target_folder, "size=1m,mode=0777");
        if (!disk.mounted())
            QSKIP("no file system of our own can be mounted here");
        const QString target = target_folder + QStringLiteral("/old file.txt");
        const QByteArray old = QByteArray("old contents kept byte for byte\n").repeated(100);
        QVERIFY(write_bytes(target, old));
        // Leaves fewer free bytes than the text needs, in whole blocks: for 8 KB and 4096-byte
        // blocks, 8189 free bytes give back one block of 4096.
        QVERIFY(fill_disk_leaving(target_folder, size - 3));

        // The saved text is exactly the typed characters.
        area()->set_text(QString(size, u'n'));
        // The save is accepted by the dialog, yet the checks below require the old bytes to remain
        // and a full-disk box to be shown.
        QVERIFY(session->save(target));
        QCOMPARE(read_bytes(target), old);
        QCOMPARE(failure_box_mismatch(session->failures, session->main_window.get(),
                                      QStringLiteral("保存"), QStringLiteral("磁盘已满"), target),
                 QString());
        // Only the filler and the old file may remain: no temporary file cut short by the full
        // disk.
        QCOMPARE(QDir(target_folder).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{QStringLiteral("filler"), QStringLiteral("old file.txt")}));
    }

    void save_in_a_folder_that_forbids_new_files_writes_in_place_data()
    {
        QTest::addColumn<QFile::Permissions>("permissions");
        QTest::newRow("readable file") << read_write;
        // No read bit at all, so the save cannot read the old file before writing over it.
        QTest::newRow("write-only file") << (QFile::WriteOwner | QFile::WriteOther);
    }

    void save_in_a_folder_that_forbids_new_files_writes_in_place()
    {
        QFETCH(QFile::Permissions, permissions);
        QVERIFY(QDir(folder->path()).mkdir(QStringLiteral("target")));
        const QString target_folder = path(QStringLiteral("target"));
        const QString target = target_folder + QStringLiteral("/old.txt");
        QVERIFY(write_bytes(target, QByteArray(100000, 'o')));
        QVERIFY(QFile::setPermissions(target, permissions));
        // The closed folder leaves the unprivileged save no way to create a new file, so it must
        // write into the existing one.
        QVERIFY(QFile::setPermissions(target_folder, closed_folder));
        area()->set_text(QStringLiteral("shorter"));
        {
            UnprivilegedScope nobody;
            QVERIFY(session->save(target));
        }
        // The 100000 bytes must be cut down to the seven new ones, not merely overwritten at the
        // start.
        QCOMPARE(read_bytes(target), QByteArray("shorter"));
        // The permissions of the current user (0x0F00) depend on who asks.
        QCOMPARE(QFileInfo(target).permissions() & ~QFile::Permissions(0x0F00), permissions);
        QCOMPARE(QDir(target_folder).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("old.txt")});
    }

    // Before a save writes over the old file in place, the old contents are copied into the
    // temporary folder; where that is full, the save is refused and the old file kept.
    void save_in_place_without_room_for_the_old_copy_is_refused()
    {
        QVERIFY(QDir(folder->path()).mkdir(QStringLiteral("target")));
        QVERIFY(QDir(folder->path()).mkdir(QStringLiteral("temporary")));
        const QString target_folder = path(QStringLiteral("target"));
        const QString target = target_folder + QStringLiteral("/old.txt");
        // 32 bytes repeated 4000 times make 128000 bytes, twice the 64 KB temporary disk, so the
        // copy cannot fit.
        const QByteArray old = QByteArray("old contents kept byte for byte\n").repeated(4000);
        QVERIFY(write_bytes(target, old));
        QVERIFY(QFile::setPermissions(target, read_write));
        QVERIFY(QFile::setPermissions(target_folder, closed_folder));
        const QString tmpdir = path(QStringLiteral("temporary"));
        MountedDisk disk(tmpdir, "size=64k,mode=0777");
        if (!disk.mounted())
            QSKIP("no file system of our own can be mounted here");
        const QByteArray old_tmpdir = qgetenv("TMPDIR");
        // TMPDIR points at the small disk only while the save runs and is restored before the
        // checks.
        qputenv("TMPDIR", QFile::encodeName(tmpdir));
        fill_editor();
        {
            UnprivilegedScope nobody;
            QVERIFY(session->save(target));
        }
        qputenv("TMPDIR", old_tmpdir);
        verify_editor_unchanged();
        QVERIFY(read_bytes(target) == old);
        QCOMPARE(failure_box_mismatch(
                     session->failures, session->main_window.get(), QStringLiteral("保存"),
                     QStringLiteral("无法先在临时文件夹中留下旧内容的副本（磁盘已满）"), target),
                 QString());
        // Nothing of the partial copy may stay in the temporary folder.
        QCOMPARE(QDir(tmpdir).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void print_with_an_unusable_temporary_folder_data()
    {
        QTest::addColumn<QString>("temporary_folder");
        QTest::addColumn<QString>("reason");
        // This folder is never created; "plain file" puts a file where a folder is expected, and
        // "small disk" mounts 64 KB that the print output fills.
        QTest::newRow("missing") << QStringLiteral("missing/folder")
                                 << QStringLiteral("找不到文件夹");
        QTest::newRow("read-only") << QStringLiteral("read-only") << QStringLiteral("拒绝访问");
        QTest::newRow("a file, not a folder")
            << QStringLiteral("plain file") << QStringLiteral("找不到文件夹");
        QTest::newRow("full") << QStringLiteral("small disk") << QStringLiteral("磁盘已满");
    }

    void print_with_an_unusable_temporary_folder()
    {
        QFETCH(QString, temporary_folder);
        QFETCH(QString, reason);
        const QString tmpdir = path(temporary_folder);
        std::optional<MountedDisk> disk;
        if (temporary_folder == QStringLiteral("read-only")) {
            QVERIFY(QDir(folder->path()).mkdir(temporary_folder));
            QVERIFY(QFile::setPermissions(tmpdir, closed_folder));
        } else if (temporary_folder == QStringLiteral("plain file")) {
            QVERIFY(write_bytes(tmpdir, "not a folder"));
        } else if (temporary_folder == QStringLiteral("small disk")) {
            QVERIFY(QDir(folder->path()).mkdir(temporary_folder));
            disk.emplace(tmpdir, "size=64k,mode=0777");
            if (!disk->mounted())
                QSKIP("no file system of our own can be mounted here");
        }

        fill_editor();
        // StandInLp replaces PATH for its lifetime, so an lp call by the print command is recorded
        // instead of printing.
        const StandInLp lp;
        const QByteArray old_tmpdir = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(tmpdir));
        // Set up before print_file so that the failure box it shows is answered and recorded.
        FailureBoxAnswer boxes;
        {
            UnprivilegedScope nobody;
            session->editor->print_file();
        }
        qputenv("TMPDIR", old_tmpdir);
        // Waits so that any lp call still on its way is recorded before the arguments are read.
        QTest::qWait(200);
        QCOMPARE(lp.arguments(), QByteArray());
        verify_editor_unchanged();
        QCOMPARE(failure_box_mismatch(boxes.shown, session->main_window.get(),
                                      QStringLiteral("打印"), reason),
                 QString());
        // The message names no temporary file, and a failed print leaves none behind, not
        // even one that the full disk cut short.
        QVERIFY(boxes.shown.value(0).text.startsWith(QStringLiteral("无法打印：")));
        // Only a real folder can be listed; the missing and plain file rows have none.
        if (QFileInfo(tmpdir).isDir())
            QCOMPARE(QDir(tmpdir).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
};

// Every private slot runs as a test, with init before it and cleanup after it.
QTEST_MAIN(FailingDiskTest)
#include "failing_disk_test.moc"
