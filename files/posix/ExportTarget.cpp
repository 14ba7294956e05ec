/*
 * Decides whether an export may write to a name, judging what the name leads to, and finds the
 * file behind a symbolic link.
 */
#include "files/ExportTarget.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace pravik {

int TargetRefusal(const std::filesystem::path& target, const std::filesystem::path&,
                  const RegularFileRead& working)
{
    struct stat existing { };
    if (::stat(target.c_str(), &existing) != 0)
        return errno == ENOENT ? 0 : errno == ENAMETOOLONG ? ENAMETOOLONG : EACCES;
    // Device and inode match under any name, so a hard link or symlink to the working file is
    // refused too.
    if (FileIdentity{static_cast<std::uint64_t>(existing.st_dev), static_cast<std::uint64_t>(existing.st_ino)}
        == working.identity)
        return EACCES;
    return S_ISREG(existing.st_mode) && ::access(target.c_str(), W_OK) == 0 ? 0 : EACCES;
}

std::filesystem::path ResolvedTarget(const std::filesystem::path& target)
{
    std::error_code error;
    if (!std::filesystem::is_symlink(target, error))
        return target;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(target, error);
    return error ? target : resolved;
}

} // namespace pravik
