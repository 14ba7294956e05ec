#include "files/AtomicFile.h"

namespace pravik {

// The browser's module has no file system: its callers take the bytes instead.

WriteOutcome WriteFileAtomically(const std::filesystem::path&,
                                 std::initializer_list<std::span<const unsigned char>>, FilePermissions)
{
    return {false, ENOSYS};
}

WriteOutcome WriteNewFileAtomically(const std::filesystem::path&,
                                    std::initializer_list<std::span<const unsigned char>>, FilePermissions)
{
    return {false, ENOSYS};
}

} // namespace pravik
