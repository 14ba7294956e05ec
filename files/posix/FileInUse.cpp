/*
 * Answers false for every path, without looking at the file.
 */
#include "files/FileInUse.h"

namespace pravik {

bool FileHeldOpen(const std::filesystem::path&)
{
    return false;
}

} // namespace pravik
