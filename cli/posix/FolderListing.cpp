/*
 * Appends the name and kind of each entry of one folder, without descending.
 */
#include "cli/FolderListing.h"

namespace pravik {

std::error_code ListFolder(const std::filesystem::path& folder, std::vector<FolderEntry>& entries)
{
    std::error_code error;
    // An error ends the loop; entries added before it stay in the vector.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        std::error_code statusError; // a broken link is no folder
        entries.push_back({it->path().filename(), it->is_directory(statusError)});
    }
    return error;
}

} // namespace pravik
