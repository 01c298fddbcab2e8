#pragma once

#include <QString>

// What the operating system said when a file operation failed, in the few kinds that the
// program names in its own words, and the system's own text for the rest.
enum class SystemErrorKind {
    access_denied,
    not_found,
    disk_full,
    name_too_long,
    is_directory,
    file_too_large,
    read_only_disk,
    in_use,
    other,
};

struct SystemError
{
    SystemErrorKind kind = SystemErrorKind::other;
    QString text;  // the system's own description, in the system's language
};

// The error of the last failed call on this thread: errno, or GetLastError() on Windows.
// Read it right after the call, before anything else can overwrite it.
SystemError last_system_error();

// The same for a given code of the platform (errno values, or Windows error codes).
SystemError system_error(int code);
