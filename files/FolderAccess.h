#pragma once

#include <filesystem>

namespace pravik {

// Whether this process may create files in `folder`: the effective user, not the real one, is who
// writes, and a read-only mount counts as unwritable.
bool FolderWritable(const std::filesystem::path& folder);

} // namespace pravik
