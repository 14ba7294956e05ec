/*
 * Creates a folder and its missing parents, handing failure back as a code.
 */
#include "files/CreateFolders.h"

namespace pravik {

std::error_code CreateFolders(const std::filesystem::path& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return error;
}

} // namespace pravik
