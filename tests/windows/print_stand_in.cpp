// Stands in for the application that Windows runs for the "print" verb of .txt files:
// registered as that verb's command in the end-to-end test's Wine prefix, it records the
// path it was given (UTF-8, in print_record_path.txt) and that file's bytes (in
// print_record_bytes.bin), both beside itself, instead of printing.
#include "utf8_text.h"

#include <windows.h>
#include <shellapi.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

std::wstring own_folder()
{
    wchar_t name[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, name, MAX_PATH);
    std::wstring path(name, length);
    return path.substr(0, path.find_last_of(L"\\/") + 1);
}

}  // namespace

int main()
{
    int count = 0;
    wchar_t **arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr || count != 2)
        return 2;
    const std::wstring path = arguments[1];
    LocalFree(arguments);

    std::ifstream input(path.c_str(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(input)),
                            std::istreambuf_iterator<char>());
    const std::wstring folder = own_folder();
    // The bytes first: the test waits for the path file and then reads both.
    std::ofstream((folder + L"print_record_bytes.bin").c_str(), std::ios::binary) << bytes;
    std::ofstream((folder + L"print_record_path.txt").c_str(), std::ios::binary) << utf8(path);
    return input ? 0 : 1;
}
