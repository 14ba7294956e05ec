#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <utility>

namespace pravik {

// What tells two names of one folder apart from two folders: device and inode, or on Windows
// volume and file index.
using FolderId = std::pair<std::uint64_t, std::uint64_t>;

std::optional<FolderId> IdentifyFolder(const std::filesystem::path& folder);

} // namespace pravik
