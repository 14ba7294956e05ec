/*
 * Writes bytes straight to a device or pipe, and by atomic replacement to anything else.
 */
#include "files/OutputFile.h"

#include "files/NativeFile.h"
#include "files/WriteFully.h"

namespace pravik {

WriteOutcome WriteOutputFile(const std::filesystem::path& target, std::span<const unsigned char> bytes)
{
    NativeOpen device = OpenDeviceForWriting(target);
    if (device.error != 0)
        return {false, device.error};
    if (!device.file.valid())
        return WriteFileAtomically(ResolvedTarget(target), {bytes});
    int error = WriteFully(device.file, bytes);
    const int closed = device.file.Close();
    // The first failure is the one reported; close's error counts only when every write succeeded.
    if (error == 0)
        error = closed;
    return {error == 0, error};
}

} // namespace pravik
