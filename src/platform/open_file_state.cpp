/*
 * Reads an open file's identity, size and times in one system call, fstat or
 * GetFileInformationByHandle, and turns both platforms' times into nanoseconds since 1970, so that
 * states compare alike.
 */
#include "platform/open_file_state.h"

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace {

#ifdef Q_OS_WIN
// Since the Unix epoch, as elsewhere; FILETIME counts 100 ns steps since 1601.
qint64 nanoseconds(const FILETIME &time)
{
    constexpr qint64 steps_1601_to_1970 = 116444736000000000;
    const auto steps = qint64(quint64(time.dwHighDateTime) << 32 | time.dwLowDateTime);
    // A FILETIME of exactly steps_1601_to_1970 gives 0, and one step later gives 100 ns.
    return (steps - steps_1601_to_1970) * 100;
}
#else
qint64 nanoseconds(const timespec &time)
{
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}
#endif

}  // namespace

std::optional<OpenFileState> open_file_state(int descriptor)
{
#ifdef Q_OS_WIN
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
    BY_HANDLE_FILE_INFORMATION info = {};
    if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &info))
        return std::nullopt;
    OpenFileState state;
    state.device = info.dwVolumeSerialNumber;
    // The volume serial number and the 64-bit file index together name the file, as st_dev and
    // st_ino do elsewhere.
    state.file = quint64(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
    state.size = qint64(quint64(info.nFileSizeHigh) << 32 | info.nFileSizeLow);
    state.written_ns = nanoseconds(info.ftLastWriteTime);
    // The Windows information read here has no separate change time, so changed_ns repeats the
    // write time and only writes show.
    state.changed_ns = state.written_ns;
    return state;
#else
    struct stat status = {};
    if (::fstat(descriptor, &status) != 0)
        return std::nullopt;
    OpenFileState state;
    state.device = quint64(status.st_dev);
    state.file = quint64(status.st_ino);
    state.size = qint64(status.st_size);
    state.written_ns = nanoseconds(status.st_mtim);
    state.changed_ns = nanoseconds(status.st_ctim);
    return state;
#endif
}
