/*
 * Calls write until the span is empty, dropping what each call took.
 */
#include "files/posix/FullWrite.h"

#include <unistd.h>

#include <cerrno>

namespace pravik {

int WriteFully(int fd, std::span<const unsigned char> bytes)
{
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return errno;
        if (written == 0)
            return EIO;
        // After 300 of 1000 bytes, the next write starts at byte 300.
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return 0;
}

} // namespace pravik
