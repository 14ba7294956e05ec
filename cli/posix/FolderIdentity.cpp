/*
 * Answers questions about folders through stat and realpath, both of which follow symbolic links,
 * so a link to a folder counts as that folder.
 */
#include "cli/FolderIdentity.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

namespace pravik {

std::optional<FolderId> IdentifyFolder(const std::filesystem::path& folder, std::error_code& error)
{
    struct stat info { };
    if (::stat(folder.c_str(), &info) != 0) {
        error = std::error_code(errno, std::generic_category());
        return std::nullopt;
    }
    if (!S_ISDIR(info.st_mode)) {
        error = std::make_error_code(std::errc::not_a_directory);
        return std::nullopt;
    }
    // An inode number is unique only within its device, so both are needed to tell whether two
    // paths name one folder.
    return FolderId{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

bool IsFolder(const std::filesystem::path& path)
{
    struct stat info { };
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::optional<std::filesystem::path> ResolvedPath(const std::filesystem::path& path)
{
    // Given a null buffer, realpath allocates the result with malloc, hence std::free as the
    // deleter.
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    if (!resolved)
        return std::nullopt;
    return std::filesystem::path(resolved.get());
}

} // namespace pravik
