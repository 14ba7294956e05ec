#include "files/FolderAccess.h"

#include "files/TemporaryName.h"
#include "files/windows/ExtendedPath.h"

#include <windows.h>

namespace pravik {

// Permissions on Windows are ACLs, read-only media and policies that no attribute tells alike; a
// file created and dropped at once answers for all of them.
bool FolderWritable(const std::filesystem::path& folder)
{
    const std::filesystem::path probe = folder / RandomTemporaryName();
    HANDLE file = ::CreateFileW(ExtendedPath(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return ::GetLastError() == ERROR_FILE_EXISTS; // someone's file of that name: still writable
    ::CloseHandle(file);
    return true;
}

} // namespace pravik
