#include "cli/CheckCommand.h"
#include "cli/windows/Wildcards.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Utf8(const wchar_t* text)
{
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1)
        return {};
    std::string utf8(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), size, nullptr, nullptr);
    utf8.pop_back(); // the terminating zero
    return utf8;
}

// The progress bar redraws its line with terminal sequences.
void AllowTerminalSequences(DWORD stream)
{
    HANDLE console = ::GetStdHandle(stream);
    DWORD mode = 0;
    if (::GetConsoleMode(console, &mode))
        ::SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

} // namespace

// The wide command line keeps every character of a name; the narrow one has only the ANSI code page.
int wmain(int argc, wchar_t** argv)
{
    // UTF-8 on the console, and standard streams written byte for byte as on Linux (no CR added).
    // The console is the user's: its code page goes back as it was.
    const UINT consoleCodePage = ::GetConsoleOutputCP();
    ::SetConsoleOutputCP(CP_UTF8);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    AllowTerminalSequences(STD_ERROR_HANDLE);

    std::vector<std::string> texts{Utf8(argv[0])};
    for (const std::wstring& argument : pravik::ExpandWildcards({argv + 1, argv + argc}))
        texts.push_back(Utf8(argument.c_str()));
    std::vector<char*> arguments;
    for (std::string& text : texts)
        arguments.push_back(text.data());
    arguments.push_back(nullptr);
    const int status = pravik::RunCheckCommand(static_cast<int>(texts.size()), arguments.data());
    if (consoleCodePage != 0)
        ::SetConsoleOutputCP(consoleCodePage);
    return status;
}
