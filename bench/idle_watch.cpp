#include "idle_watch.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <cstdio>
#include <vector>

namespace {

struct Sample
{
    double ms = 0;      // since the start of the command
    double cpu_ms = 0;  // of every thread of the process
    double busy_ms = 0;  // on a CPU or waiting for one
};

QByteArray read_all(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Time of every thread on a CPU and, separately, waiting for one, from schedstat, which
// counts in nanoseconds where /proc/pid/stat counts in ticks of 10 ms. A process that waits
// for a CPU on a busy machine is not idle.
std::pair<double, double> cpu_and_wait_ms(const QString &process)
{
    double cpu = 0;
    double wait = 0;
    const QDir tasks(process + QStringLiteral("/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QList<QByteArray> fields =
            read_all(tasks.filePath(task) + QStringLiteral("/schedstat")).split(' ');
        cpu += fields.value(0).toDouble();
        wait += fields.value(1).toDouble();
    }
    return {cpu / 1e6, wait / 1e6};
}

double minor_faults(const QString &process)
{
    // The fields after the command name, which is in parentheses and may hold spaces.
    const QByteArray stat = read_all(process + QStringLiteral("/stat"));
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return fields.value(7).toDouble();  // minflt, the tenth field of the whole line
}

double status_mb(const QString &process, const char *field)
{
    for (const QByteArray &line : read_all(process + QStringLiteral("/status")).split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return 0;
}

constexpr double idle_window_ms = 500;
constexpr double idle_busy_ms = 5;

}  // namespace

int time_until_idle(qint64 pid, double growth_mb, const QStringList &command)
{
    const QString process = QStringLiteral("/proc/%1").arg(pid);
    if (command.isEmpty() || !QFile::exists(process))
        return 1;
    const double rss_before = status_mb(process, "VmRSS:");
    const double faults_before = minor_faults(process);
    const auto [cpu_before, wait_before] = cpu_and_wait_ms(process);
    QElapsedTimer clock;
    clock.start();
    QProcess::execute(command.front(), command.mid(1));
    std::vector<Sample> samples{{0, 0, 0}};
    bool started = false;
    for (;;) {
        QThread::usleep(2000);
        const auto [cpu, wait] = cpu_and_wait_ms(process);
        const Sample now{double(clock.nsecsElapsed()) / 1e6, cpu - cpu_before,
                         cpu - cpu_before + wait - wait_before};
        samples.push_back(now);
        // Idle from the first sample after which the next window was nearly all idle.
        size_t first = 0;
        while (first < samples.size() && samples[first].ms < now.ms - idle_window_ms)
            ++first;
        // On a busy machine the input may take a while to arrive: the work has begun once
        // the process has grown.
        started = started || status_mb(process, "VmRSS:") >= rss_before + growth_mb;
        if (started && now.ms > idle_window_ms &&
            now.busy_ms - samples[first].busy_ms < idle_busy_ms) {
            const Sample &end = samples[first];
            std::printf("%.1f %.1f %.0f %.1f %.1f\n", end.ms, end.cpu_ms,
                        minor_faults(process) - faults_before, status_mb(process, "VmHWM:"),
                        rss_before);
            return 0;
        }
        if (now.ms > (started ? 60000 : 3000))
            return 1;  // the input did not start the work, or the work does not end
    }
}
