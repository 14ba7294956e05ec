#include "PhotoFile.h"

#include "ExportLayout.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace pravik {

namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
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

PhotoFile Failed(Verdict verdict, std::size_t length = 0)
{
    return {verdict, length, {}};
}

} // namespace

PhotoFile ReadPhotoFile(const std::filesystem::path& path)
{
    // Non-blocking, so that a FIFO or device cannot hold the window; only regular files go on.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat status {};
    if (file.get() < 0 || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return Failed(Verdict::Open);
    if (static_cast<std::uintmax_t>(status.st_size) >= kPhotoFileSizeLimit)
        return Failed(Verdict::Size, static_cast<std::size_t>(status.st_size));

    // One byte more than the limit tells a file that grew since fstat.
    std::vector<unsigned char> bytes(kPhotoFileSizeLimit);
    std::size_t length = 0;
    while (length < bytes.size()) {
        ssize_t got = ::read(file.get(), bytes.data() + length, bytes.size() - length);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return Failed(Verdict::Read, length);
        if (got == 0)
            break;
        length += static_cast<std::size_t>(got);
    }
    if (length >= kPhotoFileSizeLimit)
        return Failed(Verdict::Size, length);
    if (length < PASS_MARK.size())
        return Failed(Verdict::Seek, length); // the trailer would start before the file
    bytes.resize(length);
    return {std::nullopt, length, std::move(bytes)};
}

} // namespace pravik
