#pragma once

// Standard types only: the Windows implementation is built without Qt.
#include <string>

// A file name as the platform's file interfaces take it.
#ifdef _WIN32
using NativePath = std::wstring;
#else
using NativePath = std::string;
#endif

// Hands a file over to the platform's printing: the shell's "print" verb on Windows, the
// print system's lp command elsewhere. Does not wait for the printing. Returns whether the
// request was handed over; the printing's outcome is never known.
bool hand_over_for_printing(const NativePath &path);
