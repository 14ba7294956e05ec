#include "files/StandardStreams.h"

#include <io.h>

#include <cerrno>
#include <climits>

namespace pravik {

bool IsTerminal(std::FILE* stream)
{
    return ::_isatty(::_fileno(stream)) != 0;
}

int WriteStandardOutput(std::span<const unsigned char> bytes)
{
    while (!bytes.empty()) {
        const unsigned int chunk = bytes.size() > INT_MAX ? INT_MAX : static_cast<unsigned int>(bytes.size());
        const int written = ::_write(1, bytes.data(), chunk);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return errno;
        if (written == 0)
            return EIO;
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return 0;
}

} // namespace pravik
