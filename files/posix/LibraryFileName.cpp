/*
 * Hands the path's native bytes on unchanged as a string.
 */
#include "files/LibraryFileName.h"

namespace pravik {

std::string LibraryFileName(const std::filesystem::path& path)
{
    return path.string();
}

} // namespace pravik
