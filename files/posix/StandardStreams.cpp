/*
 * Tells whether a stream is a terminal, and writes bytes to standard output.
 */
#include "files/StandardStreams.h"

#include "files/WriteFully.h"

#include <unistd.h>

#include <cerrno>

namespace pravik {

bool IsTerminal(std::FILE* stream)
{
    return ::isatty(::fileno(stream)) != 0;
}

int WriteStandardOutput(std::span<const unsigned char> bytes)
{
    return WriteFully(bytes, [](std::span<const unsigned char> rest) {
        // This goes past stdio's buffer, so text still held in stdout would come out after it.
        const ssize_t written = ::write(STDOUT_FILENO, rest.data(), rest.size());
        return written < 0 ? NativeTransfer{0, errno} : NativeTransfer{static_cast<std::size_t>(written), 0};
    });
}

} // namespace pravik
