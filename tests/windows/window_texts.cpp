// Prints, in UTF-8, the title of every visible top-level window and the text of each of its
// controls, one a line: the installer test reads what the installer's and the uninstaller's
// pages say without taking a screenshot.
#include "utf8_text.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

// WM_GETTEXT reaches the controls of another process too.
std::wstring text_of(HWND window)
{
    const int length = GetWindowTextLengthW(window);
    std::wstring text(length + 1, L'\0');
    text.resize(GetWindowTextW(window, text.data(), length + 1));
    return text;
}

BOOL CALLBACK print_control(HWND control, LPARAM)
{
    std::printf("  %s\n", utf8(text_of(control)).c_str());
    return TRUE;
}

BOOL CALLBACK print_window(HWND window, LPARAM)
{
    if (!IsWindowVisible(window))
        return TRUE;
    std::printf("%s\n", utf8(text_of(window)).c_str());
    EnumChildWindows(window, print_control, 0);
    return TRUE;
}

} // namespace

int main()
{
    EnumWindows(print_window, 0);
    return 0;
}
