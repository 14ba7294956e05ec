/*
 * Reads a whole regular file into memory under a length limit. Type, identity and size come from
 * the open descriptor, so they describe the file being read even if its name changes hands
 * meanwhile.
 */
#include "files/RegularFileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace pravik {

namespace {

// Closes the descriptor on each return path; a copy would close the same number twice.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) { }
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

RegularFileRead ReadRegularFile(const std::filesystem::path& path, std::size_t maxLength)
{
    RegularFileRead file;
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat info { };
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return file;
    file.identity = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
    // Here length is the size on disk and bytes stays empty.
    if (static_cast<std::uintmax_t>(info.st_size) > maxLength) {
        file.status = FileReadStatus::TooLong;
        file.length = static_cast<std::size_t>(info.st_size);
        return file;
    }

    // The extra byte catches a file that grew after fstat: with a limit of 100, reading 100 bytes
    // is a fit and 101 is TooLong.
    file.bytes.resize(maxLength + 1);
    while (file.length < file.bytes.size()) {
        ssize_t got = ::read(fd.get(), file.bytes.data() + file.length, file.bytes.size() - file.length);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            file.status = FileReadStatus::ReadFailed;
            file.bytes.clear();
            return file;
        }
        if (got == 0)
            break;
        file.length += static_cast<std::size_t>(got);
    }
    file.status = file.length > maxLength ? FileReadStatus::TooLong : FileReadStatus::Read;
    file.bytes.resize(file.status == FileReadStatus::Read ? file.length : 0);
    return file;
}

} // namespace pravik
