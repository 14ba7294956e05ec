/*
 * Lists one folder with the Win32 find functions and appends each entry's name and kind. Windows
 * errors are turned into errno values, so callers see the generic category.
 */
#include "cli/FolderListing.h"

#include "files/windows/ExtendedPath.h"
#include "files/windows/WindowsError.h"

#include <windows.h>

namespace pravik {

// The standard library lists a folder through the C runtime, which stops at 260 characters.
std::error_code ListFolder(const std::filesystem::path& folder, std::vector<FolderEntry>& entries)
{
    WIN32_FIND_DATAW found{};
    HANDLE search = ::FindFirstFileExW(ExtendedPath(folder / L"*").c_str(), FindExInfoBasic, &found,
                                       FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        // A drive's root has no "." entry, so an empty one finds nothing at all: that is an empty
        // list, not an error.
        return error == ERROR_FILE_NOT_FOUND
                   ? std::error_code()
                   : std::error_code(ErrnoFromWindowsError(error), std::generic_category());
    }
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..")
            entries.push_back({name, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
    } while (::FindNextFileW(search, &found));
    // Read before FindClose can change it. The loop ends on failure as well as at the end of the
    // folder, and only this code tells them apart.
    const DWORD error = ::GetLastError();
    ::FindClose(search);
    return error == ERROR_NO_MORE_FILES
               ? std::error_code()
               : std::error_code(ErrnoFromWindowsError(error), std::generic_category());
}

} // namespace pravik
