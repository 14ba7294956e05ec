#pragma once

#include <compare>
#include <cstdint>

namespace pravik {

// What tells two names of one file or folder (a hard link, a symbolic link, another spelling)
// apart from two files: device and inode on POSIX, volume and file index on Windows.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t index = 0;
    auto operator<=>(const FileIdentity&) const = default;
};

} // namespace pravik
