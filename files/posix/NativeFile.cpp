/*
 * Wraps the POSIX file calls behind a handle type and reports most failures as errno values, with
 * 0 for success. The pieces fit a save in steps: create a new file, write it, set its mode, flush,
 * close, then publish it under the final name. A read or write here is one system call, which may
 * move fewer bytes than asked or stop with EINTR, so a caller that needs all the bytes must loop.
 */
#include "files/NativeFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace pravik {

namespace {

int Descriptor(const NativeFile& file)
{
    return static_cast<int>(file.get());
}

NativeOpen Opened(int fd)
{
    return fd < 0 ? NativeOpen{NativeFile(), errno} : NativeOpen{NativeFile(fd), 0};
}

// A count of 0 with error 0 is a success; for a read into a non-empty span it means end of file.
NativeTransfer Transferred(ssize_t count)
{
    return count < 0 ? NativeTransfer{0, errno} : NativeTransfer{static_cast<std::size_t>(count), 0};
}

FileIdentity IdentityOf(const struct stat& info)
{
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

} // namespace

int NativeFile::Close()
{
    if (!valid())
        return 0;
    const int fd = static_cast<int>(m_value);
    // Cleared before the close, so a second Close returns 0 and cannot close a number the system
    // has since given to another file.
    m_value = kNone;
    return ::close(fd) == 0 ? 0 : errno;
}

NativeOpen OpenForReading(const std::filesystem::path& path)
{
    // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer; O_NOCTTY keeps a
    // terminal from becoming the controlling one.
    return Opened(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
}

std::optional<OpenFileFacts> DescribeOpenFile(const NativeFile& file)
{
    struct stat info { };
    if (::fstat(Descriptor(file), &info) != 0)
        return std::nullopt;
    // The last fact is true when others may read or write the file: 0644 gives true, 0600 false.
    return OpenFileFacts{S_ISREG(info.st_mode), static_cast<std::uint64_t>(info.st_size),
                         (info.st_mode & (S_IROTH | S_IWOTH)) != 0};
}

std::optional<FileIdentity> IdentifyOpenFile(const NativeFile& file)
{
    struct stat info { };
    if (::fstat(Descriptor(file), &info) != 0)
        return std::nullopt;
    return IdentityOf(info);
}

NativeTransfer ReadSome(const NativeFile& file, std::span<unsigned char> into)
{
    return Transferred(::read(Descriptor(file), into.data(), into.size()));
}

NativeTransfer WriteSome(const NativeFile& file, std::span<const unsigned char> bytes)
{
    return Transferred(::write(Descriptor(file), bytes.data(), bytes.size()));
}

// The kernel applies the umask to `mode` here; reading the umask would mean setting it, and the
// umask belongs to every thread of the process.
NativeOpen CreateNewFile(const std::filesystem::path& path, FilePermissions mode)
{
    // O_EXCL fails with EEXIST on a taken name, even a dangling symlink.
    return Opened(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode)));
}

int KeepModeOf(const std::filesystem::path& target, const NativeFile& replacement, FilePermissions mode)
{
    struct stat existing { };
    if (::stat(target.c_str(), &existing) != 0)
        return 0;
    // The mask can only take bits away: an existing 0755 with a mode of 0666 gives 0644. Unlike
    // open, fchmod does not apply the umask.
    return ::fchmod(Descriptor(replacement), existing.st_mode & static_cast<mode_t>(mode)) == 0 ? 0 : errno;
}

int FlushToDisk(const NativeFile& file)
{
    return ::fsync(Descriptor(file)) == 0 ? 0 : errno;
}

int Publish(const std::filesystem::path& from, const std::filesystem::path& to, bool replace)
{
    if (replace)
        return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
    // The check for an existing name and the rename are one step, so a file that appears at the
    // last moment is not overwritten.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    // File systems without the flag: a hard link refuses an existing name too.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    if (::link(from.c_str(), to.c_str()) != 0)
        return errno;
    ::unlink(from.c_str());
    return 0;
}

void RemoveFile(const std::filesystem::path& path)
{
    ::unlink(path.c_str());
}

NativeOpen OpenDeviceForWriting(const std::filesystem::path& path)
{
    struct stat existing { };
    // Regular files, folders and names that stat cannot reach give the default result, so what
    // gets opened is a device, a pipe or the like.
    if (::stat(path.c_str(), &existing) != 0 || S_ISREG(existing.st_mode) || S_ISDIR(existing.st_mode))
        return {};
    return Opened(::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
}

TargetFacts DescribeTarget(const std::filesystem::path& path)
{
    struct stat existing { };
    if (::stat(path.c_str(), &existing) != 0)
        return {errno, false, std::nullopt};
    return {0, S_ISREG(existing.st_mode) && ::access(path.c_str(), W_OK) == 0, IdentityOf(existing)};
}

std::filesystem::path ResolvedTarget(const std::filesystem::path& target)
{
    std::error_code error;
    // A name that is no link comes back as given; a link is followed so that a later rename can
    // replace the file behind it and leave the link.
    if (!std::filesystem::is_symlink(target, error))
        return target;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(target, error);
    return error ? target : resolved;
}

void FillRandom(std::span<unsigned char> bytes)
{
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        ssize_t got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got > 0)
            filled += static_cast<std::size_t>(got);
        else if (errno != EINTR)
            break;
    }
}

} // namespace pravik
