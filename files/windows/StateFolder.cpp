/*
 * Names the user's folder for working files, and creates it when a working file is to be kept
 * there.
 */
#include "files/WorkingFileLocation.h"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

namespace pravik {

std::filesystem::path UserStateFolder()
{
    // The shell allocates this string and the caller must free it even after a failure, when the
    // returned folder stays empty.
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
    std::error_code error;
    // A folder that already exists is no error here.
    std::filesystem::create_directories(location.path.parent_path(), error);
    return !error && std::filesystem::is_directory(location.path.parent_path(), error);
}

} // namespace pravik
