/*
 * Makes a path absolute without throwing, returning it unchanged when that fails.
 */
#include "files/AbsolutePath.h"

namespace pravik {

std::filesystem::path AbsolutePath(const std::filesystem::path& path)
{
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute;
}

} // namespace pravik
