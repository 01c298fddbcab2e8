/*
 * Sorts a platform error code into one of SystemErrorKind's named kinds and pairs it with the
 * system's own text: Windows codes through FormatMessageW, errno values through strerror. Any code
 * that a switch does not name falls to other.
 */
#include "platform/system_error.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#endif

namespace {

#ifdef Q_OS_WIN

// Several Windows codes share one kind; a write-protected medium counts as access denied, so
// read_only_disk is never returned on Windows.
SystemErrorKind kind_of(DWORD code)
{
    switch (code) {
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_INVALID_ACCESS:
        return SystemErrorKind::access_denied;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
        return SystemErrorKind::not_found;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return SystemErrorKind::disk_full;
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BUFFER_OVERFLOW:
        return SystemErrorKind::name_too_long;
    case ERROR_DIRECTORY:
        return SystemErrorKind::is_directory;
    case ERROR_FILE_TOO_LARGE:
        return SystemErrorKind::file_too_large;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
        return SystemErrorKind::in_use;
    default:
        return SystemErrorKind::other;
    }
}

QString text_of(DWORD code)
{
    wchar_t *buffer = nullptr;
    // FORMAT_MESSAGE_ALLOCATE_BUFFER has the system allocate the text and store its address in
    // buffer, hence the cast of &buffer; LocalFree releases it below.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    // Trimmed to drop the line break that system messages end with; when the system has no
    // message, the text falls back to one that carries the number.
    QString text = length > 0 ? QString::fromWCharArray(buffer, int(length)).trimmed()
                              : QStringLiteral("错误 %1").arg(code);
    LocalFree(buffer);
    return text;
}

#else

SystemErrorKind kind_of(int code)
{
    switch (code) {
    case EACCES:
    case EPERM:
        return SystemErrorKind::access_denied;
    case ENOENT:
    case ENOTDIR:
        return SystemErrorKind::not_found;
    case ENOSPC:
    case EDQUOT:
        return SystemErrorKind::disk_full;
    case ENAMETOOLONG:
        return SystemErrorKind::name_too_long;
    case EISDIR:
        return SystemErrorKind::is_directory;
    case EFBIG:
    // EOVERFLOW comes from a size or offset that does not fit the call's types, so it reads as a
    // file too large.
    case EOVERFLOW:
        return SystemErrorKind::file_too_large;
    case EROFS:
        return SystemErrorKind::read_only_disk;
    case ETXTBSY:
    case EBUSY:
        return SystemErrorKind::in_use;
    default:
        return SystemErrorKind::other;
    }
}

QString text_of(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

#endif

}  // namespace

SystemError last_system_error()
{
#ifdef Q_OS_WIN
    // The DWORD goes through int and back to DWORD in system_error, and the round trip keeps its
    // bits.
    return system_error(int(GetLastError()));
#else
    return system_error(errno);
#endif
}

SystemError system_error(int code)
{
#ifdef Q_OS_WIN
    const DWORD windows_code = DWORD(code);
    return {kind_of(windows_code), text_of(windows_code)};
#else
    return {kind_of(code), text_of(code)};
#endif
}
