#include "files/CreateFolders.h"

#include "files/windows/ExtendedPath.h"

#include <windows.h>

namespace pravik {

namespace {

bool IsFolder(const std::filesystem::path& path)
{
    const DWORD attributes = ::GetFileAttributesW(ExtendedPath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

// The standard library's version splits \\?\C:\x into names of its own and fails on them.
std::error_code CreateFolders(const std::filesystem::path& folder)
{
    if (IsFolder(folder))
        return {};
    const std::filesystem::path parent = folder.parent_path();
    if (folder.has_relative_path() && !parent.empty() && parent != folder)
        CreateFolders(parent); // a failure shows in the folder below it
    if (::CreateDirectoryW(ExtendedPath(folder).c_str(), nullptr) || IsFolder(folder))
        return {};
    return {static_cast<int>(::GetLastError()), std::system_category()};
}

} // namespace pravik
