/*
 * Reports how much memory the system calls available: free physical memory on Windows, the
 * MemAvailable line of /proc/meminfo on Linux, and nothing on other systems or when the figure
 * cannot be read.
 */
#include "platform/available_memory.h"

#ifdef Q_OS_WIN
#include <windows.h>
#elif defined(Q_OS_LINUX)
#include <QFile>
#endif

std::optional<qint64> available_memory()
{
#ifdef Q_OS_WIN
    MEMORYSTATUSEX status = {};
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status))
        return std::nullopt;
    return qint64(status.ullAvailPhys);
#elif defined(Q_OS_LINUX)
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (QByteArray line = meminfo.readLine(); !line.isEmpty(); line = meminfo.readLine()) {
        if (line.startsWith("MemAvailable:")) {
            bool ok = false;
            // Skips the 13 characters of "MemAvailable:" and reads the first number after them;
            // the file counts kilobytes, so 2048 becomes 2,097,152 bytes.
            const qint64 kilobytes = line.mid(13).trimmed().split(' ').value(0).toLongLong(&ok);
            return ok ? std::optional<qint64>(kilobytes * 1024) : std::nullopt;
        }
    }
    return std::nullopt;
#else
    return std::nullopt;
#endif
}
