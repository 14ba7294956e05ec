/*
 * Writes a file so that its name leads to the old contents or the complete new ones. Both public
 * functions run WriteThenPublish, which fills a temporary file, flushes and closes it, then gives
 * it the target's name. They differ only in the Publish step: Rename replaces an existing file,
 * RenameUnlessTaken refuses one.
 */
#include "files/AtomicFile.h"

#include "files/TemporaryName.h"
#include "files/posix/FullWrite.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pravik {

namespace {

std::string TemporaryName()
{
    TemporaryNameRandom random{};
    std::size_t filled = 0;
    while (filled < random.size()) {
        ssize_t got = ::getrandom(random.data() + filled, random.size() - filled, 0);
        if (got > 0)
            filled += static_cast<std::size_t>(got);
        else if (errno != EINTR)
            break; // the exclusive create below still refuses a name that is taken
    }
    return TemporaryNameFrom(random);
}

struct Temporary {
    int fd = -1;
    int error = 0;
    std::filesystem::path path;
};

// The kernel applies the umask to `mode` here; reading the umask would mean setting it, and the
// umask belongs to every thread of the process.
Temporary CreateTemporary(const std::filesystem::path& folder, mode_t mode)
{
    constexpr int kAttempts = 100;
    Temporary temporary;
    // Only a taken name is worth another try; after 100 of them the caller gets EEXIST.
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // The target's own folder keeps both names on one file system, which rename needs.
        temporary.path = folder / TemporaryName();
        temporary.fd = ::open(temporary.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        temporary.error = temporary.fd < 0 ? errno : 0;
        if (temporary.error != EEXIST)
            break;
    }
    return temporary;
}

// Takes the target's name for the complete temporary file, or removes it.
using Publish = int (*)(const char* temporary, const char* target);

int Rename(const char* temporary, const char* target)
{
    return ::rename(temporary, target);
}

int RenameUnlessTaken(const char* temporary, const char* target)
{
    // The flag makes check and rename one step, so a file that appears in between is not
    // overwritten.
    if (::renameat2(AT_FDCWD, temporary, AT_FDCWD, target, RENAME_NOREPLACE) == 0)
        return 0;
    // File systems without the flag: a hard link refuses an existing name too.
    if ((errno == EINVAL || errno == ENOSYS) && ::link(temporary, target) == 0) {
        ::unlink(temporary);
        return 0;
    }
    // The caller reads errno, which is from link if that was tried, else from renameat2.
    return -1;
}

WriteOutcome WriteThenPublish(const std::filesystem::path& target,
                              std::initializer_list<std::span<const unsigned char>> parts,
                              mode_t creationMode, Publish publish)
{
    Temporary temporary = CreateTemporary(target.parent_path(), creationMode);
    if (temporary.fd < 0)
        return {false, temporary.error};

    // The error is passed by value, so errno is read before close and unlink can change it.
    auto fail = [&](int error) {
        if (temporary.fd >= 0)
            ::close(temporary.fd);
        ::unlink(temporary.path.c_str());
        return WriteOutcome{false, error};
    };
    for (auto part : parts)
        if (int error = WriteFully(temporary.fd, part))
            return fail(error);
    // An existing target hands on its mode, cut by creationMode: 0755 under 0666 gives 0644. A new
    // name keeps the mode that open gave.
    struct stat existing { };
    if (::stat(target.c_str(), &existing) == 0
        && ::fchmod(temporary.fd, existing.st_mode & creationMode) != 0)
        return fail(errno);
    // Flushed before the rename, or a crash could leave the name on a file whose data never
    // reached the disk.
    if (::fsync(temporary.fd) != 0)
        return fail(errno);
    int closed = ::close(temporary.fd);
    // Keeps `fail` from closing the number again, which another thread's file may have by then.
    temporary.fd = -1;
    if (closed != 0)
        return fail(errno);
    if (publish(temporary.path.c_str(), target.c_str()) != 0)
        return fail(errno);
    return {true, 0};
}

} // namespace

WriteOutcome WriteFileAtomically(const std::filesystem::path& target,
                                 std::initializer_list<std::span<const unsigned char>> parts,
                                 FilePermissions creationMode)
{
    return WriteThenPublish(target, parts, static_cast<mode_t>(creationMode), Rename);
}

WriteOutcome WriteNewFileAtomically(const std::filesystem::path& target,
                                    std::initializer_list<std::span<const unsigned char>> parts,
                                    FilePermissions creationMode)
{
    return WriteThenPublish(target, parts, static_cast<mode_t>(creationMode), RenameUnlessTaken);
}

} // namespace pravik
