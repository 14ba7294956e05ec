/*
 * Identifies, recognises and resolves folders through the Windows API. IdentifyFolder and
 * ResolvedPath each open a handle with OpenForQuery and close it before they return; IsFolder
 * needs only the attributes and opens none.
 */
#include "cli/FolderIdentity.h"

#include "files/windows/ExtendedPath.h"
#include "files/windows/WindowsError.h"

#include <windows.h>

#include <string>

namespace pravik {

namespace {

// Backup semantics open a folder; junctions and links are followed to what they name.
HANDLE OpenForQuery(const std::filesystem::path& path)
{
    // An access of 0 asks for metadata only, and full sharing keeps the handle from blocking other
    // programs.
    return ::CreateFileW(ExtendedPath(path).c_str(), 0,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

} // namespace

std::optional<FolderId> IdentifyFolder(const std::filesystem::path& folder, std::error_code& error)
{
    HANDLE handle = OpenForQuery(folder);
    if (handle == INVALID_HANDLE_VALUE) {
        error = std::error_code(LastErrno(), std::generic_category());
        return std::nullopt;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    // The error is taken before CloseHandle, which could overwrite the thread's last error.
    const bool known = ::GetFileInformationByHandle(handle, &info);
    if (!known)
        error = std::error_code(LastErrno(), std::generic_category());
    ::CloseHandle(handle);
    if (!known)
        return std::nullopt;
    // Backup semantics open plain files as well, so the kind still has to be tested.
    if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        error = std::make_error_code(std::errc::not_a_directory);
        return std::nullopt;
    }
    // The 64-bit index comes in halves: high 1 and low 5 give 4294967301.
    return FolderId{info.dwVolumeSerialNumber,
                    (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

// The attributes come from the folder's parent, so a folder that denies its own opening is still seen.
bool IsFolder(const std::filesystem::path& path)
{
    const DWORD attributes = ::GetFileAttributesW(ExtendedPath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::optional<std::filesystem::path> ResolvedPath(const std::filesystem::path& path)
{
    HANDLE handle = OpenForQuery(path);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    std::wstring name(MAX_PATH, L'\0');
    DWORD length = ::GetFinalPathNameByHandleW(handle, name.data(), static_cast<DWORD>(name.size()), 0);
    // When the buffer is too small, the length returned includes the terminating zero; on success
    // it does not. A path of 300 characters first gives 301, and the second call then gives 300,
    // which is below the new size.
    if (length >= name.size()) {
        name.resize(length);
        length = ::GetFinalPathNameByHandleW(handle, name.data(), static_cast<DWORD>(name.size()), 0);
    }
    ::CloseHandle(handle);
    // 0 is a failure, and a length still too large means that the path grew between the calls.
    if (length == 0 || length >= name.size())
        return std::nullopt;
    name.resize(length);
    return std::filesystem::path(name);
}

} // namespace pravik
