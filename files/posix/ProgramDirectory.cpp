/*
 * Reads the running program's path from /proc/self/exe and returns its folder with a closing
 * slash, or ./ when the link cannot be read.
 */
#include "files/ProgramDirectory.h"

#include <filesystem>
#include <system_error>

namespace pravik {

std::string GetProgramDirectory()
{
    std::error_code error;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return "./";
    std::string directory = exe.parent_path().string();
    if (directory.empty() || directory.back() != '/')
        directory += '/';
    return directory;
}

} // namespace pravik
