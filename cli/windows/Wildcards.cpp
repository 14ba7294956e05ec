/*
 * Expands wildcards in the command line. ExpandWildcards walks the arguments in order and asks
 * Matches for the names behind each one that is no option; an empty answer, whatever its reason,
 * keeps the argument as typed.
 */
#include "cli/windows/Wildcards.h"

#include <windows.h>

#include <algorithm>

namespace pravik {

namespace {

bool HasWildcard(const std::wstring& name)
{
    return name.find_first_of(L"*?") != std::wstring::npos;
}

std::vector<std::wstring> Matches(const std::wstring& pattern)
{
    const std::size_t slash = pattern.find_last_of(L"\\/:");
    const std::wstring folder = slash == std::wstring::npos ? std::wstring() : pattern.substr(0, slash + 1);
    // Only the last part is searched, so a pattern with * in a folder name is left alone.
    if (!HasWildcard(pattern.substr(folder.size())))
        return {};
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found{};
    HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                       nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE)
        return {};
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..")
            names.push_back(name);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    // The file system promises no order, so sorting keeps runs repeatable.
    std::sort(names.begin(), names.end());
    // The search returns bare names: for photos\*.jpg, a.jpg has to become photos\a.jpg again.
    for (std::wstring& name : names)
        name = folder + name;
    return names;
}

} // namespace

std::vector<std::wstring> ExpandWildcards(const std::vector<std::wstring>& arguments)
{
    std::vector<std::wstring> expanded;
    bool options = true;
    for (const std::wstring& argument : arguments) {
        // After "--" an argument that begins with a dash is a file name and may be expanded.
        if (argument == L"--")
            options = false;
        const bool option = options && argument.starts_with(L"-");
        std::vector<std::wstring> names = option ? std::vector<std::wstring>() : Matches(argument);
        if (names.empty())
            expanded.push_back(argument);
        else
            expanded.insert(expanded.end(), names.begin(), names.end());
    }
    return expanded;
}

} // namespace pravik
