// Prints, in UTF-8, the title of every visible top-level window and the text of each of its
// controls, one a line: the installer test reads what the installer's and the uninstaller's
// pages say without taking a screenshot.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string utf8(const std::wstring &text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string bytes(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), bytes.data(), size, nullptr,
                        nullptr);
    return bytes;
}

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
