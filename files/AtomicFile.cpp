#include "AtomicFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace pravik {

namespace {

bool WriteAll(int fd, std::span<const unsigned char> bytes)
{
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return true;
}

mode_t CreationMode(const std::filesystem::path& target)
{
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0)
        return existing.st_mode & 07777;
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Takes the target's name for the complete temporary file, or removes it.
using Publish = int (*)(const char* temporary, const char* target);

int Rename(const char* temporary, const char* target)
{
    return ::rename(temporary, target);
}

int RenameUnlessTaken(const char* temporary, const char* target)
{
    if (::renameat2(AT_FDCWD, temporary, AT_FDCWD, target, RENAME_NOREPLACE) == 0)
        return 0;
    // File systems without the flag: a hard link refuses an existing name too.
    if ((errno == EINVAL || errno == ENOSYS) && ::link(temporary, target) == 0) {
        ::unlink(temporary);
        return 0;
    }
    return -1;
}

WriteOutcome WriteThenPublish(const std::filesystem::path& target,
                              std::initializer_list<std::span<const unsigned char>> parts, Publish publish)
{
    std::string pattern = target.string() + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');

    int fd = ::mkstemp(name.data());
    if (fd < 0)
        return {false, errno};

    auto fail = [&](int error) {
        ::close(fd);
        ::unlink(name.data());
        return WriteOutcome{false, error};
    };
    for (auto part : parts)
        if (!WriteAll(fd, part))
            return fail(errno);
    if (::fchmod(fd, CreationMode(target)) != 0 || ::fsync(fd) != 0)
        return fail(errno);
    if (::close(fd) != 0) {
        int error = errno;
        ::unlink(name.data());
        return {false, error};
    }
    if (publish(name.data(), target.c_str()) != 0) {
        int error = errno;
        ::unlink(name.data());
        return {false, error};
    }
    return {true, 0};
}

} // namespace

WriteOutcome WriteFileAtomically(const std::filesystem::path& target,
                                 std::initializer_list<std::span<const unsigned char>> parts)
{
    return WriteThenPublish(target, parts, Rename);
}

WriteOutcome WriteNewFileAtomically(const std::filesystem::path& target,
                                    std::initializer_list<std::span<const unsigned char>> parts)
{
    return WriteThenPublish(target, parts, RenameUnlessTaken);
}

} // namespace pravik
