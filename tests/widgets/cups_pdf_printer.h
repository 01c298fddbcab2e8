#pragma once

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <optional>

#include <pwd.h>
#include <unistd.h>

// A CUPS server of a test's own with a PDF printer (cups-pdf) as its default destination;
// the jobs' PDFs land where cups-pdf puts them for the user who printed. start() points
// CUPS_SERVER at it, so that lp, and programs started afterwards, print there.
class CupsPdfPrinter
{
public:
    CupsPdfPrinter() = default;
    CupsPdfPrinter(const CupsPdfPrinter &) = delete;
    CupsPdfPrinter &operator=(const CupsPdfPrinter &) = delete;
    ~CupsPdfPrinter() { stop(); }

    // Why the printer cannot run here; empty when it can.
    static QString unavailable()
    {
        for (const char *program : {"cupsd", "lp", "lpadmin", "lpstat"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty() &&
                !QFileInfo::exists(QStringLiteral("/usr/sbin/") + QString::fromLatin1(program)))
                return QStringLiteral("the CUPS print system is not installed");
        }
        if (!QFileInfo::exists(driver()) || !QFileInfo::exists("/usr/lib/cups/backend/cups-pdf"))
            return QStringLiteral("the cups-pdf printer is not installed");
        if (geteuid() != 0)
            return QStringLiteral("cups-pdf writes its PDFs only for a server run by root");
        return {};
    }

    // Runs a command (of the print system, or poppler's); returns its output, or nothing
    // when it failed.
    static std::optional<QString> run(const QString &program, const QStringList &arguments)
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

    bool start()
    {
        if (!folder.isValid())
            return false;
        const QString root = folder.path();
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
        return run(QStringLiteral("lpadmin"), {QStringLiteral("-p"), name(), QStringLiteral("-v"),
                                               QStringLiteral("cups-pdf:/"), QStringLiteral("-P"),
                                               driver(), QStringLiteral("-E")}) &&
               run(QStringLiteral("lpadmin"), {QStringLiteral("-d"), name()});
    }

    void stop()
    {
        if (server.state() == QProcess::NotRunning)
            return;
        server.terminate();
        if (!server.waitForFinished(10000)) {
            server.kill();
            server.waitForFinished(5000);
        }
    }

    int completed_jobs() const
    {
        const std::optional<QString> jobs =
            run(QStringLiteral("lpstat"),
                {QStringLiteral("-W"), QStringLiteral("completed"), QStringLiteral("-o"), name()});
        return jobs ? int(jobs->split(u'\n', Qt::SkipEmptyParts).size()) : -1;
    }

    // The PDF that cups-pdf made from a job whose title, the name of the file handed to lp,
    // starts as given; empty when there is none (yet).
    static QString pdf_titled(const QString &title_start)
    {
        const passwd *user = getpwuid(geteuid());
        const QDir output(QFile::decodeName(user ? user->pw_dir : "") + QStringLiteral("/PDF"));
        const QStringList found =
            output.entryList({title_start + QStringLiteral("*.pdf")}, QDir::Files);
        return found.isEmpty() ? QString() : output.filePath(found.first());
    }

private:
    static QString name() { return QStringLiteral("editor_test_pdf"); }
    static QString driver() { return QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd"); }

    static bool write_text(const QString &path, const QString &text)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0;
    }

    QTemporaryDir folder;
    QProcess server;
};

// Printed pages as poppler reads and draws them.
namespace printed_pdf {

// The text that a PDF shows; with -bbox, its words with their boxes.
inline std::optional<QString> text(const QString &pdf, const QStringList &options = {})
{
    return CupsPdfPrinter::run(QStringLiteral("pdftotext"),
                               options + QStringList{pdf, QStringLiteral("-")});
}

// The first page drawn at 150 dots per inch into <prefix>.png.
inline QImage first_page(const QString &pdf, const QString &prefix)
{
    if (!CupsPdfPrinter::run(QStringLiteral("pdftoppm"),
                             {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-f"),
                              QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                              QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, prefix}))
        return {};
    return QImage(prefix + QStringLiteral(".png"));
}

// Where a word stands on the first page, in pixels at 150 dots per inch, with a few pixels
// around it; empty when the word is not there. Poppler reads 文 as the Kangxi radical that
// shares its glyph, hence the compatibility form.
inline QRect word_box(const QString &pdf, const QString &word)
{
    const std::optional<QString> boxes = text(pdf, {QStringLiteral("-bbox")});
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

inline int dark_pixels(const QImage &page, const QRect &box)
{
    int count = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x)
            count += page.valid(x, y) && qGray(page.pixel(x, y)) < 160 ? 1 : 0;
    }
    return count;
}

// How alike two pages look inside a box: the correlation of their grey levels, blurred
// over a few pixels, at the best of small shifts of the second page (the print system may
// move the page by a pixel or two). 1 for the same shapes, about 0.5 for other words of
// the same script.
inline double likeness(const QImage &first, const QImage &second, const QRect &box)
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

}  // namespace printed_pdf
