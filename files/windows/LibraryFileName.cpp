/*
 * Finds a narrow name for a library that takes no wide one. It tries the path itself in the ANSI
 * code page, then the short path name, and last the plain path text.
 */
#include "files/LibraryFileName.h"

#include "files/PathText.h"

#include <windows.h>

namespace pravik {

namespace {

// Empty when some character has no place in the code page.
std::string InAnsiCodePage(const std::wstring& name)
{
    if (name.empty())
        return {};
    BOOL lossy = FALSE;
    // This call only measures. Best fit is off because a lookalike letter would name another file.
    const int size = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name.data(),
                                           static_cast<int>(name.size()), nullptr, 0, nullptr, &lossy);
    if (size <= 0 || lossy)
        return {};
    std::string text(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name.data(), static_cast<int>(name.size()),
                          text.data(), size, nullptr, &lossy);
    return lossy ? std::string() : text;
}

} // namespace

std::string LibraryFileName(const std::filesystem::path& path)
{
    if (std::string name = InAnsiCodePage(path.native()); !name.empty())
        return name;
    const DWORD size = ::GetShortPathNameW(path.c_str(), nullptr, 0);
    if (size > 0) {
        std::wstring shortName(size, L'\0');
        const DWORD length = ::GetShortPathNameW(path.c_str(), shortName.data(), size);
        // On success length leaves out the terminating null: 12 characters need a size of 13. A
        // length of 13 or more means the name no longer fits, and it is dropped.
        shortName.resize(length < size ? length : 0);
        if (std::string name = InAnsiCodePage(shortName); !name.empty())
            return name;
    }
    return PathText(path); // opens nothing, and the caller says so
}

} // namespace pravik
