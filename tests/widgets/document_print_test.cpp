#include "app/text_editor.h"
#include "text/text_area.h"
#include "unit/document_test_support.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMainWindow>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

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
class DocumentPrintTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir server_folder;
    QProcess server;
    std::unique_ptr<QTemporaryDir> temporary_folder;
    std::unique_ptr<QMainWindow> master;
    std::unique_ptr<TextEditor> editor;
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
    // the name of the PDF drawn beside the print file, which starts with the print file's.
    QString pdf_of(const QString &print_file) const
    {
        const QStringList found =
            QDir(pdf_folder())
                .entryList({QFileInfo(print_file).completeBaseName() + QStringLiteral("-*.pdf")},
                           QDir::Files);
        return found.isEmpty() ? QString() : QDir(pdf_folder()).filePath(found.first());
    }

    // The text that a PDF shows, as poppler reads it; with -bbox, the words with their boxes.
    static std::optional<QString> pdf_text(const QString &pdf, const QStringList &options = {})
    {
        return run_cups_command(QStringLiteral("pdftotext"),
                                options + QStringList{pdf, QStringLiteral("-")});
    }

    // The first page drawn by poppler at 150 dots per inch.
    QImage first_page(const QString &pdf, const QString &name) const
    {
        const QString prefix = temporary_folder->filePath(name);
        if (!run_cups_command(QStringLiteral("pdftoppm"),
                              {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-f"),
                               QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                               QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, prefix}))
            return {};
        return QImage(prefix + QStringLiteral(".png"));
    }

    // Where poppler places a word on the first page, in pixels at 150 dots per inch, with a
    // few pixels around it; empty when the word is not there.
    static QRect word_box(const QString &pdf, const QString &word)
    {
        const std::optional<QString> boxes = pdf_text(pdf, {QStringLiteral("-bbox")});
        if (!boxes)
            return {};
        static const QRegularExpression word_line(
            QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                           "yMax=\"([0-9.]+)\">([^<]*)</word>"));
        for (const QRegularExpressionMatch &found : word_line.globalMatch(*boxes)) {
            if (found.captured(5).normalized(QString::NormalizationForm_KC) != word)
                continue;
            // Points (1/72 inch) to pixels.
            const auto pixels = [&](int group) {
                return int(found.captured(group).toDouble() * 150 / 72);
            };
            return QRect(QPoint(pixels(1), pixels(2)), QPoint(pixels(3), pixels(4)))
                .adjusted(-3, -3, 3, 3);
        }
        return {};
    }

    static bool dark(const QImage &page, int x, int y)
    {
        return page.valid(x, y) && qGray(page.pixel(x, y)) < 160;
    }

    static int dark_pixels(const QImage &page, const QRect &box)
    {
        int count = 0;
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= box.right(); ++x)
                count += dark(page, x, y) ? 1 : 0;
        }
        return count;
    }

    // How alike two pages look inside a box: the correlation of their grey levels, blurred
    // over a few pixels, at the best of small shifts of the second page (the print system
    // may move the page by a pixel or two). 1 for the same shapes, about 0 for unrelated ones.
    static double likeness(const QImage &first, const QImage &second, const QRect &box)
    {
        const auto blurred = [](const QImage &page, const QRect &area) {
            return page.copy(area)
                .convertToFormat(QImage::Format_Grayscale8)
                .scaled(area.size() / 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        };
        const QImage a = blurred(first, box);
        double best = -1;
        for (int dy = -4; dy <= 4; ++dy) {
            for (int dx = -4; dx <= 4; ++dx) {
                const QImage b = blurred(second, box.translated(dx, dy));
                double sum_a = 0, sum_b = 0, sum_aa = 0, sum_bb = 0, sum_ab = 0;
                const double n = double(a.width()) * a.height();
                for (int y = 0; y < a.height(); ++y) {
                    for (int x = 0; x < a.width(); ++x) {
                        const double u = qGray(a.pixel(x, y));
                        const double v = qGray(b.pixel(x, y));
                        sum_a += u;
                        sum_b += v;
                        sum_aa += u * u;
                        sum_bb += v * v;
                        sum_ab += u * v;
                    }
                }
                const double covariance = sum_ab - sum_a * sum_b / n;
                const double spread =
                    std::sqrt((sum_aa - sum_a * sum_a / n) * (sum_bb - sum_b * sum_b / n));
                if (spread > 0)
                    best = qMax(best, covariance / spread);
            }
        }
        return best;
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
        master = std::make_unique<QMainWindow>();
        editor = std::make_unique<TextEditor>(master.get());
        master->show();
    }

    void cleanup()
    {
        editor.reset();
        master.reset();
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

    // The print system's text filter draws CJK characters as empty boxes; what reaches the
    // printer must draw each of them from a font that has it.
    void chinese_prints_as_chinese()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
            QSKIP("poppler's pdftoppm and pdftotext are not installed");
        const int jobs_before = completed_jobs();
        const QStringList words = {QStringLiteral("中文打印"), QStringLiteral("汉字與標點。"),
                                   QStringLiteral("mixed中English")};
        editor->text_area->set_text(words.join(u'\n'));
        editor->print_file();
        QCOMPARE(print_files().size(), 1);
        const QString print_file = print_files().first();
        const QStringList handed_over =
            QDir(temporary_folder->path()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
        QCOMPARE(handed_over.size(), 1);
        const QString drawn = temporary_folder->filePath(handed_over.first());

        // What went to the print system holds the words as characters (poppler reads 文 as
        // the Kangxi radical that shares its glyph, hence the compatibility form).
        const std::optional<QString> text = pdf_text(drawn);
        QVERIFY(text);
        const QString read = text->normalized(QString::NormalizationForm_KC);
        for (const QString &word : words)
            QVERIFY2(read.contains(word), qPrintable(read));
        const QRect box = word_box(drawn, words.first());
        QVERIFY(!box.isEmpty());

        // The printed page carries the same ink where the first word stands.
        QTRY_COMPARE_WITH_TIMEOUT(completed_jobs(), jobs_before + 1, 90000);
        QTRY_VERIFY_WITH_TIMEOUT(!pdf_of(print_file).isEmpty(), 10000);
        const QString printed = pdf_of(print_file);
        pdfs_made.append(printed);
        const QImage drawn_page = first_page(drawn, QStringLiteral("drawn"));
        const QImage printed_page = first_page(printed, QStringLiteral("printed"));
        const int ink = dark_pixels(drawn_page, box);
        // Four CJK glyphs cover much of their box, and the printed page shows the same shapes.
        QVERIFY2(ink * 8 > box.width() * box.height(), qPrintable(QString::number(ink)));
        const double alike = likeness(drawn_page, printed_page, box);
        QVERIFY2(alike > 0.8, qPrintable(QString::number(alike)));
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
        // The PDF drawn beside the print file goes to lp, after "--".
        const QStringList pdfs =
            QDir(temporary_folder->path()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
        QCOMPARE(pdfs.size(), 1);
        QVERIFY(pdfs.first().startsWith(QFileInfo(print_files().first()).completeBaseName()));
        const QByteArray expected =
            "--\n" + QFile::encodeName(temporary_folder->filePath(pdfs.first())) + '\n';
        QTRY_COMPARE_WITH_TIMEOUT(read_bytes(lp + QStringLiteral(".args")), expected, 10000);
        QVERIFY(read_bytes(temporary_folder->filePath(pdfs.first())).startsWith("%PDF"));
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
