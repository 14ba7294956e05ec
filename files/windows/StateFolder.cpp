#include "files/WorkingFileLocation.h"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

namespace pravik {

std::filesystem::path UserStateFolder()
{
    PWSTR local = nullptr;
    std::filesystem::path folder;
    if (::SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DEFAULT, nullptr, &local) == S_OK)
        folder = std::filesystem::path(local) / L"Pravik";
    ::CoTaskMemFree(local);
    return folder;
}

// %LOCALAPPDATA% is the user's own already; the folder inherits its permissions.
bool PrepareWorkingFolder(const WorkingFileLocation& location)
{
    if (!location.inStateFolder)
        return true;
    const std::filesystem::path folder = location.path.parent_path();
    std::filesystem::path partial;
    for (const auto& part : folder) {
        partial /= part;
        if (partial == partial.root_path() || partial == partial.root_name())
            continue;
        if (!::CreateDirectoryW(partial.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
            return false;
    }
    const DWORD attributes = ::GetFileAttributesW(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace pravik
