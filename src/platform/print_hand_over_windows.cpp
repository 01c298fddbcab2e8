#ifdef _WIN32

#include "platform/print_hand_over.h"

#include <windows.h>

bool hand_over_for_printing(const NativePath &path)
{
    // The application registered for printing .txt files does the rest, hidden; the
    // return value above 32 means only that the shell accepted the request.
    const HINSTANCE result = ShellExecuteW(nullptr, L"print", path.c_str(), nullptr, L".", SW_HIDE);
    return reinterpret_cast<INT_PTR>(result) > 32;
}

#endif
