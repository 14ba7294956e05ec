#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace pravik {

struct WalkResult {
    std::vector<std::filesystem::path> files; // in the order the arguments and folders give them
    std::vector<std::string> errors;          // folders that could not be read, one line each
};

// Named files are taken as they are, whatever their name; folders are walked recursively for
// *.jpg and *.jpeg in any case, entries sorted by name. A folder reached twice (a link loop, two
// links to one folder) is walked once.
WalkResult CollectPhotoFiles(const std::vector<std::filesystem::path>& arguments);

bool HasPhotoExtension(const std::filesystem::path& path);

} // namespace pravik
