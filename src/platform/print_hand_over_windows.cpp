#ifdef _WIN32

#include "platform/print_hand_over.h"

#include <windows.h>

void hand_over_for_printing(const NativePath &path,
                            const std::function<void(const PrintRefusal &)> &refused)
{
    // The application registered for printing .txt files does the rest, hidden; a return
    // value above 32 means only that the shell accepted the request.
    const HINSTANCE result = ShellExecuteW(nullptr, L"print", path.c_str(), nullptr, L".", SW_HIDE);
    const INT_PTR code = reinterpret_cast<INT_PTR>(result);
    if (code > 32)
        return;
    PrintRefusal refusal;
    refusal.no_print_program = code == SE_ERR_NOASSOC || code == SE_ERR_ASSOCINCOMPLETE;
    // The small codes below 32 that are not SE_ERR_ values are the system's own error codes.
    refusal.system_code = code == 0                     ? ERROR_NOT_ENOUGH_MEMORY
                          : code == SE_ERR_SHARE        ? ERROR_SHARING_VIOLATION
                          : code == SE_ERR_ACCESSDENIED ? ERROR_ACCESS_DENIED
                          : code == SE_ERR_OOM          ? ERROR_NOT_ENOUGH_MEMORY
                                                        : int(code);
    refused(refusal);
}

#endif
