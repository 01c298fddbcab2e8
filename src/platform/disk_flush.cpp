/*
 * Pushes the data past Qt's buffer, then past the system cache, with FlushFileBuffers on Windows
 * and fdatasync elsewhere.
 */
#include "platform/disk_flush.h"

#include <QFileDevice>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

bool flush_to_disk(QFileDevice &file)
{
    // A negative handle means no descriptor to sync.
    if (!file.flush() || file.handle() < 0)
        return false;
#ifdef Q_OS_WIN
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(file.handle()));
    return handle != INVALID_HANDLE_VALUE && FlushFileBuffers(handle) != 0;
#else
    return ::fdatasync(file.handle()) == 0;
#endif
}
