/*
 * Picks how to save bytes by what the target is now. Devices and pipes are written in place, since
 * a rename would replace the node itself; the rest goes to the atomic writer.
 */
#include "files/OutputFile.h"

#include "files/posix/FullWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pravik {

namespace {

WriteOutcome WriteInPlace(const std::filesystem::path& target, std::span<const unsigned char> bytes)
{
    int fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return {false, errno};
    int error = WriteFully(fd, bytes);
    // A close can be the first to report a failed write; an earlier error wins.
    if (::close(fd) != 0 && error == 0)
        error = errno;
    return {error == 0, error};
}

} // namespace

WriteOutcome WriteOutputFile(const std::filesystem::path& target, std::span<const unsigned char> bytes)
{
    struct stat existing { };
    if (::stat(target.c_str(), &existing) != 0)
        return WriteFileAtomically(target, {bytes});
    if (!S_ISREG(existing.st_mode) && !S_ISDIR(existing.st_mode))
        return WriteInPlace(target, bytes);
    std::error_code error;
    // Links are resolved first, or the rename would replace the link.
    std::filesystem::path resolved = std::filesystem::canonical(target, error);
    return WriteFileAtomically(error ? target : resolved, {bytes});
}

} // namespace pravik
