#include "files/StandardStreams.h"

#include "files/WriteFully.h"

#include <io.h>

#include <cerrno>
#include <climits>

namespace pravik {

bool IsTerminal(std::FILE* stream)
{
    return ::_isatty(::_fileno(stream)) != 0;
}

// Through the C library's descriptor, which keeps the mode the program set on its standard output.
int WriteStandardOutput(std::span<const unsigned char> bytes)
{
    return WriteFully(bytes, [](std::span<const unsigned char> rest) {
        const unsigned int chunk = rest.size() > INT_MAX ? INT_MAX : static_cast<unsigned int>(rest.size());
        const int written = ::_write(1, rest.data(), chunk);
        return written < 0 ? NativeTransfer{0, errno} : NativeTransfer{static_cast<std::size_t>(written), 0};
    });
}

} // namespace pravik
