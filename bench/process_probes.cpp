/*
 * Runs the benchmark's measurements that need a fresh process: each probe runs inside a child
 * started with a `--...-probe` flag, performs one operation and prints its figures as one line of
 * numbers on standard output. The parent-side functions start the program again as that child,
 * read the line and turn it into medians or differences. `status_kb` (from /proc/self/status) and
 * `usage_now` (from getrusage) supply the memory and time figures that the probes share.
 */
#include "process_probes.h"

#include "app/text_editor.h"
#include "document/document_loading.h"
#include "document/ill_formed_bytes.h"
#include "text/view/text_area.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScrollBar>
#include <QTest>

#ifdef EDITOR_WINDOWS_ICU
#include <icu.h>
#else
#include <unicode/ucnv.h>
#endif

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

namespace {

// Resident memory in kB from /proc/self/status: "VmRSS:" or "VmHWM:".
qint64 status_kb(const char *field)
{
    // Returns 0 when /proc cannot be read or the field is absent, so on systems without /proc
    // every memory figure comes out as 0.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

struct Usage
{
    double cpu_ms = 0;
    double system_ms = 0;
    double faults = 0;
};

// User plus system time in milliseconds, the system part alone, and minor faults. A timeval of 1 s
// and 250000 µs gives 1250 ms. Outside Unix every field stays 0.
Usage usage_now()
{
#ifdef Q_OS_UNIX
    rusage r = {};
    getrusage(RUSAGE_SELF, &r);
    const auto ms = [](const timeval &t) {
        return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3;
    };
    return {ms(r.ru_utime) + ms(r.ru_stime), ms(r.ru_stime), double(r.ru_minflt)};
#else
    return {};
#endif
}

// Measures operation and prints the FreshOpen line.
int print_measured(const std::function<void()> &operation)
{
    // Before the operation this reads current residence, but afterwards VmHWM, the process's peak,
    // so the last figure is that peak minus what was resident before, converted from kB to MB.
    const qint64 resident_before = status_kb("VmRSS:");
    const Usage before = usage_now();
    QElapsedTimer timer;
    timer.start();
    operation();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    const Usage after = usage_now();
    // The column order is FreshOpen's field order, which `median_of` relies on when reading the
    // line back.
    std::printf("%f %f %f %f %f\n", ms, after.cpu_ms - before.cpu_ms,
                after.system_ms - before.system_ms, after.faults - before.faults,
                double(status_kb("VmHWM:") - resident_before) / 1024);
    return 0;
}

// The median of each of the first `columns` numbers that runs child processes print.
std::vector<double> medians_of(const QString &program, const QStringList &arguments, int runs,
                               size_t columns)
{
    // A run that printed fewer than `columns` numbers (nothing, for instance, after the 600 s
    // wait) is skipped, so a column can hold fewer values than `runs`.
    std::vector<std::vector<double>> values(columns);
    for (int i = 0; i < runs; ++i) {
        QProcess child;
        child.start(program, arguments);
        child.waitForFinished(600000);
        const QList<QByteArray> numbers = child.readAllStandardOutput().trimmed().split(' ');
        if (numbers.size() < qsizetype(columns))
            continue;
        for (size_t c = 0; c < columns; ++c)
            values[c].push_back(numbers[qsizetype(c)].toDouble());
    }
    std::vector<double> medians;
    for (std::vector<double> &column : values) {
        std::sort(column.begin(), column.end());
        // Takes the element at size/2 with no averaging: of 4 sorted values it takes index 2, the
        // upper middle one. An empty column gives 0.
        medians.push_back(column.empty() ? 0 : column[column.size() / 2]);
    }
    return medians;
}

FreshOpen median_of(const QString &program, const QStringList &arguments, int runs)
{
    // Five columns: the line that `print_measured` prints.
    const std::vector<double> m = medians_of(program, arguments, runs, 5);
    return {m[0], m[1], m[2], m[3], m[4]};
}

}  // namespace

int floor_probe(const QString &path)
{
    return print_measured([&] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return;
        const QByteArray bytes = file.readAll();
        UErrorCode status = U_ZERO_ERROR;
        UConverter *converter = ucnv_open("UTF-8", &status);
        // Sized to the byte count, which is enough for valid UTF-8: no sequence yields more UTF-16
        // units than it has bytes.
        QString text(bytes.size(), Qt::Uninitialized);
        UChar *target = reinterpret_cast<UChar *>(text.data());
        const char *source = bytes.constData();
        ucnv_toUnicode(converter, &target, target + text.size(), &source, source + bytes.size(),
                       nullptr, true, &status);
        ucnv_close(converter);
        // Cuts the string to the units actually written. The text is then discarded, since only
        // the cost of reading and decoding is measured.
        text.truncate(target - reinterpret_cast<UChar *>(text.data()));
    });
}

int open_probe(const QString &path)
{
    QMainWindow main_window;
    TextEditor editor(&main_window);
    // The window is shown and painted before the measurement starts, so only the load and the
    // repaint of the new text are timed.
    main_window.show();
    QApplication::processEvents();
    editor.text_area->viewport()->repaint();
    // As the open command reads, keeping the bytes that U+FFFDs stand for.
    IllFormedBytes kept;
    return print_measured([&] {
        load_document(*editor.text_area, path, nullptr, {}, document_piece_size, &kept);
        editor.text_area->viewport()->repaint();
    });
}

int typing_probe(const QString &path, int characters)
{
    QMainWindow window;
    TextEditor editor(&window);
    window.resize(1000, 700);
    window.show();
    load_document(*editor.text_area, path);
    // Deep in the first line: its middle, where the rows before the caret are the most.
    const int middle = editor.text_area->buffer().line_length(1) / 2;
    editor.text_area->set_cursor_position({1, middle});
    editor.text_area->ensure_visible({1, middle});
    editor.text_area->viewport()->repaint();
    QApplication::processEvents();
    const Usage before = usage_now();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < characters; ++i) {
        // The repaint after each key is synchronous, so the per-character figure includes
        // painting: 2000 ms over 1000 keys prints 2 ms.
        QTest::keyClick(editor.text_area, Qt::Key_X);
        editor.text_area->viewport()->repaint();
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    const Usage after = usage_now();
    std::printf("%f %f\n", ms / characters, (after.cpu_ms - before.cpu_ms) / characters);
    return 0;
}

TypingCost fresh_typing(const QString &program, const QString &path, int runs, int characters)
{
    // Two columns: the per-character milliseconds and CPU milliseconds that `typing_probe` prints.
    const std::vector<double> m = medians_of(
        program, {QStringLiteral("--typing-probe"), path, QString::number(characters)}, runs, 2);
    return {m[0], m[1]};
}

FreshOpen fresh_floor(const QString &program, const QString &path, int runs)
{
    return median_of(program, {QStringLiteral("--floor-probe"), path}, runs);
}

FreshOpen fresh_open(const QString &program, const QString &path, int runs)
{
    return median_of(program, {QStringLiteral("--open-probe"), path}, runs);
}

// Child process: resident memory before and after opening the file.
int memory_probe(const QString &path, bool baseline)
{
    QMainWindow main_window;
    TextEditor editor(&main_window);
    QPlainTextEdit edit;
    IllFormedBytes kept;
    // Both widgets are built in every run and only the shown one differs, so the baseline and the
    // editor start from the same objects.
    QWidget *shown = baseline ? static_cast<QWidget *>(&edit) : &main_window;
    shown->show();
    QApplication::processEvents();
    // Taken after the show and its events, so the figure for the empty window includes what
    // showing it costs.
    const qint64 empty = status_kb("VmRSS:");
    if (baseline) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        edit.setPlainText(QString::fromUtf8(file.readAll()));
        edit.viewport()->repaint();
    } else {
        load_document(*editor.text_area, path, nullptr, {}, document_piece_size, &kept);
        editor.text_area->viewport()->repaint();
    }
    QApplication::processEvents();
    std::printf("%lld %lld %lld\n", qlonglong(empty), qlonglong(status_kb("VmRSS:")),
                qlonglong(status_kb("VmHWM:")));
    return 0;
}

// Child process: start-up as the program does it, until the editing area first paints.
int startup_probe()
{
    QMainWindow main_window;
    TextEditor editor(&main_window);
    struct FirstPaint : QObject
    {
        bool eventFilter(QObject *, QEvent *event) override
        {
            // `_Exit` ends the process at the first paint of the editing area, without destructors
            // or further events, so the parent's clock stops at that paint.
            if (event->type() == QEvent::Paint) {
                std::printf("painted\n");
                std::fflush(stdout);
                std::_Exit(0);
            }
            return false;
        }
    } first_paint;
    editor.text_area->viewport()->installEventFilter(&first_paint);
    main_window.show();
    return QApplication::exec();
}

double startup_ms()
{
    QProcess child;
    QElapsedTimer timer;
    timer.start();
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--startup-probe")});
    // Returns when "painted" arrives, or after 30 s, in which case the figure is about 30000 ms.
    child.waitForReadyRead(30000);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    child.waitForFinished(30000);
    return ms;
}

// Megabytes above the empty editor, and the peak, from a child process.
std::pair<double, double> memory_mb(const QString &path, bool baseline)
{
    QProcess child;
    QStringList arguments{QStringLiteral("--memory-probe"), path};
    if (baseline)
        arguments.append(QStringLiteral("--baseline"));
    child.start(QCoreApplication::applicationFilePath(), arguments);
    child.waitForFinished(600000);
    const QList<QByteArray> kb = child.readAllStandardOutput().trimmed().split(' ');
    if (kb.size() < 3)
        return {0, 0};
    // The first value is growth above the shown, empty window. The second is the absolute peak,
    // not a difference. Both are in MB.
    return {double(kb[1].toLongLong() - kb[0].toLongLong()) / 1024,
            double(kb[2].toLongLong()) / 1024};
}
