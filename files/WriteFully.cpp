/*
 * Repeats partial writes until all bytes are taken or an error ends them.
 */
#include "files/WriteFully.h"

#include <cerrno>

namespace pravik {

int WriteFully(std::span<const unsigned char> bytes, const WriteSomeCall& writeSome)
{
    while (!bytes.empty()) {
        NativeTransfer written = writeSome(bytes);
        if (written.error == EINTR)
            continue;
        if (written.error != 0)
            return written.error;
        // Trying again could loop forever.
        if (written.count == 0)
            return EIO;
        // If 4 of 10 bytes were taken, the next call gets the last 6.
        bytes = bytes.subspan(written.count);
    }
    return 0;
}

int WriteFully(const NativeFile& file, std::span<const unsigned char> bytes)
{
    return WriteFully(bytes, [&](std::span<const unsigned char> rest) { return WriteSome(file, rest); });
}

} // namespace pravik
