#include "app/text_editor.h"
#include "support/editor_fixture.h"
#include "support/text_position_testing.h"
#include "text/text_area.h"
#include "unit/document_test_support.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <pwd.h>

namespace {

const QString printer = QStringLiteral("editor_test_pdf");
const QString pdf_driver = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");

bool write_text(const QString &path, const QString &text)
{
    return write_bytes(path, text.toUtf8());
}

// Runs a print system command against our own server; returns its output, or nothing when
// it failed.
std::optional<QString> run_cups_command(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        qWarning().noquote() << program << arguments.join(u' ')
                             << "failed:" << process.readAllStandardError();
        return std::nullopt;
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

}  // namespace

// Prints through a CUPS server of the test's own, with a PDF printer as its default
// destination; the jobs' PDFs land where cups-pdf puts them for the user who printed.
class DocumentPrintTest : public QObject, private EditorFixture
{
    Q_OBJECT

private:
    QTemporaryDir server_folder;
    QProcess server;
    std::unique_ptr<QTemporaryDir> temporary_folder;
    QStringList pdfs_made;

    QString pdf_folder() const
    {
        const passwd *user = getpwuid(geteuid());
        return QFile::decodeName(user ? user->pw_dir : "") + QStringLiteral("/PDF");
    }

    QStringList print_files() const
    {
        return QDir(temporary_folder->path())
            .entryList({QStringLiteral("*.txt")}, QDir::Files | QDir::Hidden, QDir::Name);
    }

    int completed_jobs() const
    {
        const std::optional<QString> jobs = run_cups_command(
            QStringLiteral("lpstat"),
            {QStringLiteral("-W"), QStringLiteral("completed"), QStringLiteral("-o"), printer});
        return jobs ? int(jobs->split(u'\n', Qt::SkipEmptyParts).size()) : -1;
    }

    // The PDF that cups-pdf made from a print file: its name starts with the job's title,
    // which is the print file's name.
    QString pdf_of(const QString &print_file) const
    {
        const QStringList found =
            QDir(pdf_folder()).entryList({print_file + QStringLiteral("*.pdf")}, QDir::Files);
        return found.isEmpty() ? QString() : QDir(pdf_folder()).filePath(found.first());
    }

    bool start_server()
    {
        const QString root = server_folder.path();
        for (const char *sub : {"config/ppd", "spool/tmp", "cache", "state", "log"})
            QDir(root).mkpath(QString::fromLatin1(sub));
        // The filters run as the print system's own user and must reach their files.
        const auto open_folder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                 QFile::ReadOther | QFile::ExeOther;
        for (const char *sub : {"", "config", "spool", "cache", "state", "log"})
            QFile::setPermissions(QDir(root).filePath(QString::fromLatin1(sub)), open_folder);
        QFile::setPermissions(QDir(root).filePath(QStringLiteral("spool/tmp")),
                              open_folder | QFile::WriteOther);

        const QString socket = QDir(root).filePath(QStringLiteral("cups.sock"));
        if (!write_text(QDir(root).filePath(QStringLiteral("cupsd.conf")),
                        QStringLiteral("Listen %1\nLogLevel warn\nWebInterface No\nBrowsing No\n"
                                       "<Location />\n  Order allow,deny\n  Allow all\n"
                                       "</Location>\n<Policy default>\n  <Limit All>\n"
                                       "    Order deny,allow\n  </Limit>\n</Policy>\n")
                            .arg(socket)))
            return false;
        if (!write_text(QDir(root).filePath(QStringLiteral("cups-files.conf")),
                        QStringLiteral("ServerRoot %1/config\nRequestRoot %1/spool\n"
                                       "TempDir %1/spool/tmp\nCacheDir %1/cache\n"
                                       "StateDir %1/state\nErrorLog %1/log/error_log\n"
                                       "AccessLog %1/log/access_log\nPageLog %1/log/page_log\n"
                                       "User lp\nGroup lp\nSystemGroup root\n")
                            .arg(root)))
            return false;

        server.setProcessChannelMode(QProcess::ForwardedChannels);
        server.start(QStringLiteral("/usr/sbin/cupsd"),
                     {QStringLiteral("-f"), QStringLiteral("-c"),
                      QDir(root).filePath(QStringLiteral("cupsd.conf")), QStringLiteral("-s"),
                      QDir(root).filePath(QStringLiteral("cups-files.conf"))});
        if (!server.waitForStarted(10000))
            return false;
        const QDeadlineTimer deadline(10000);
        while (!QFileInfo::exists(socket) && !deadline.hasExpired())
            QTest::qWait(50);
        qputenv("CUPS_SERVER", QFile::encodeName(socket));
        return run_cups_command(QStringLiteral("lpadmin"),
                                {QStringLiteral("-p"), printer, QStringLiteral("-v"),
                                 QStringLiteral("cups-pdf:/"), QStringLiteral("-P"), pdf_driver,
                                 QStringLiteral("-E")}) &&
               run_cups_command(QStringLiteral("lpadmin"), {QStringLiteral("-d"), printer});
    }

    void stop_server()
    {
        if (server.state() == QProcess::NotRunning)
            return;
        server.terminate();
        if (!server.waitForFinished(10000)) {
            server.kill();
            server.waitForFinished(5000);
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        for (const char *program : {"cupsd", "lp", "lpadmin", "lpstat"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty() &&
                !QFileInfo::exists(QStringLiteral("/usr/sbin/") + QString::fromLatin1(program)))
                QSKIP("the CUPS print system is not installed");
        }
        if (!QFileInfo::exists(pdf_driver) || !QFileInfo::exists("/usr/lib/cups/backend/cups-pdf"))
            QSKIP("the cups-pdf printer is not installed");
        if (geteuid() != 0)
            QSKIP("cups-pdf writes its PDFs only for a server run by root");
        QVERIFY(server_folder.isValid());
        QVERIFY(start_server());
    }

    void cleanupTestCase()
    {
        stop_server();
        for (const QString &pdf : std::as_const(pdfs_made))
            QFile::remove(pdf);
    }

    void init()
    {
        temporary_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(temporary_folder->isValid());
        // The print file goes to the system's temporary folder; here, one of our own.
        qputenv("TMPDIR", QFile::encodeName(temporary_folder->path()));
        QVERIFY(open_editor(Shown::shown));
    }

    void cleanup()
    {
        close_editor();
        qunsetenv("TMPDIR");
        temporary_folder.reset();
    }

    void two_prints_make_two_files_and_two_pdfs()
    {
        const int jobs_before = completed_jobs();
        editor->text_area->set_text(QStringLiteral("第一页\nsecond line"));
        editor->text_area->set_cursor_position({1, 2});
        editor->print_file();
        QCOMPARE(print_files().size(), 1);
        const QString first = print_files().first();
        QCOMPARE(editor->text_area->buffer().whole_text(), QStringLiteral("第一页\nsecond line\n"));
        QCOMPARE(editor->text_area->cursor_position(), (TextPosition{1, 2}));

        editor->text_area->set_text(QString());
        editor->print_file();
        QCOMPARE(print_files().size(), 2);
        QStringList second_list = print_files();
        second_list.removeOne(first);
        const QString second = second_list.first();

        // Later edits do not reach an earlier print file.
        QCOMPARE(read_bytes(temporary_folder->filePath(first)),
                 QByteArray("\xE7\xAC\xAC\xE4\xB8\x80\xE9\xA1\xB5\nsecond line\n"));
        QCOMPARE(read_bytes(temporary_folder->filePath(second)), QByteArray("\n"));
        QCOMPARE(editor->text_area->buffer().whole_text(), QStringLiteral("\n"));

        QTRY_COMPARE_WITH_TIMEOUT(completed_jobs(), jobs_before + 2, 90000);
        for (const QString &print_file : {first, second}) {
            QTRY_VERIFY_WITH_TIMEOUT(!pdf_of(print_file).isEmpty(), 10000);
            pdfs_made.append(pdf_of(print_file));
            QVERIFY(read_bytes(pdf_of(print_file)).startsWith("%PDF"));
            QVERIFY(QFileInfo::exists(temporary_folder->filePath(print_file)));
        }
    }

    void lp_gets_the_file_after_the_end_of_its_options()
    {
        // A stand-in lp that records its arguments, one per line.
        QTemporaryDir bin;
        QVERIFY(bin.isValid());
        const QString lp = bin.filePath(QStringLiteral("lp"));
        QVERIFY(write_bytes(lp, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\n"));
        QVERIFY(QFile::setPermissions(lp, QFile::ReadOwner | QFile::ExeOwner));
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin.path()));
        editor->print_file();
        qputenv("PATH", path);

        QCOMPARE(print_files().size(), 1);
        const QByteArray expected =
            "--\n" + QFile::encodeName(temporary_folder->filePath(print_files().first())) + '\n';
        QTRY_COMPARE_WITH_TIMEOUT(read_bytes(lp + QStringLiteral(".args")), expected, 10000);
    }

    void missing_lp_shows_nothing_and_keeps_the_file()
    {
        QTemporaryDir empty_bin;
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(empty_bin.path()));
        editor->text_area->set_text(QStringLiteral("kept"));
        editor->print_file();
        qputenv("PATH", path);
        QCOMPARE(print_files().size(), 1);
        QCOMPARE(read_bytes(temporary_folder->filePath(print_files().first())),
                 QByteArray("kept\n"));
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

    void stopped_server_shows_nothing_and_keeps_the_file()
    {
        stop_server();
        editor->text_area->set_text(QStringLiteral("unprinted"));
        editor->print_file();
        QCOMPARE(print_files().size(), 1);
        QCOMPARE(read_bytes(temporary_folder->filePath(print_files().first())),
                 QByteArray("unprinted\n"));
        // Whatever lp does, it does detached; give it the time to fail.
        QTest::qWait(1000);
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        QWidgetList windows;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible())
                windows.append(widget);
        }
        QCOMPARE(windows, QWidgetList{master.get()});
        QCOMPARE(print_files().size(), 1);
    }
};

QTEST_MAIN(DocumentPrintTest)
#include "document_print_test.moc"
