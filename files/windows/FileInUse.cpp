#include "files/FileInUse.h"

#include "files/windows/ExtendedPath.h"

#include <windows.h>

namespace pravik {

// Replacing a file takes the right to delete it, which a handle opened without FILE_SHARE_DELETE
// refuses to every other.
bool FileHeldOpen(const std::filesystem::path& file)
{
    HANDLE handle = ::CreateFileW(ExtendedPath(file).c_str(), DELETE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return ::GetLastError() == ERROR_SHARING_VIOLATION;
    ::CloseHandle(handle);
    return false;
}

} // namespace pravik
