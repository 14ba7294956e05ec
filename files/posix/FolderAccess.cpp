/*
 * Checks write and search rights, both needed to create entries, by effective IDs.
 */
#include "files/FolderAccess.h"

#include <fcntl.h>
#include <unistd.h>

namespace pravik {

bool FolderWritable(const std::filesystem::path& folder)
{
    return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

} // namespace pravik
