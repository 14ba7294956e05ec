#pragma once

#include <filesystem>
#include <system_error>
#include <vector>

namespace pravik {

struct FolderEntry {
    std::filesystem::path name; // without its folder
    bool folder = false;        // a folder, or a link to one
};

// The entries of `folder` but "." and "..", in the order the system gives them; the error when the
// folder cannot be read.
std::error_code ListFolder(const std::filesystem::path& folder, std::vector<FolderEntry>& entries);

} // namespace pravik
