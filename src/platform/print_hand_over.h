#pragma once

// Standard types only: the Windows implementation is built without Qt.
#include <functional>
#include <string>

// A file name as the platform's file interfaces take it.
#ifdef _WIN32
using NativePath = std::wstring;
#else
using NativePath = std::string;
#endif

// Why the platform did not take a file for printing.
struct PrintRefusal
{
    bool no_print_program = false;  // nothing is registered or installed that prints
    int system_code = 0;            // the system's error code, where it gave one
    std::string message;            // the print command's own words (UTF-8), where it gave any
};

// Hands a file over to the platform's printing: the shell's "print" verb on Windows, the
// print system's lp command elsewhere. Never waits for the printing itself. When the request
// is refused, refused runs on the event loop's thread: on Windows before this returns,
// elsewhere once lp has ended; any file made here for the request is removed by then (the
// file at path stays, for the caller). The printing's own outcome is never known.
void hand_over_for_printing(const NativePath &path,
                            const std::function<void(const PrintRefusal &)> &refused);
