#include "files/StandardStreams.h"

#include "files/posix/FullWrite.h"

#include <unistd.h>

namespace pravik {

bool IsTerminal(std::FILE* stream)
{
    return ::isatty(::fileno(stream)) != 0;
}

int WriteStandardOutput(std::span<const unsigned char> bytes)
{
    return WriteFully(STDOUT_FILENO, bytes);
}

} // namespace pravik
