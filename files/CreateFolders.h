#pragma once

#include <filesystem>
#include <system_error>

namespace pravik {

// Creates `folder` and the missing folders above it; no error when it is a folder already.
std::error_code CreateFolders(const std::filesystem::path& folder);

} // namespace pravik
