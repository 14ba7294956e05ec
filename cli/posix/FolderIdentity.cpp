#include "cli/FolderIdentity.h"

#include <sys/stat.h>

namespace pravik {

std::optional<FolderId> IdentifyFolder(const std::filesystem::path& folder)
{
    struct stat info { };
    if (::stat(folder.c_str(), &info) != 0)
        return std::nullopt;
    return FolderId{info.st_dev, info.st_ino};
}

} // namespace pravik
