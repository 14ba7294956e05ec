#pragma once

#include "files/FileIdentity.h"

#include <filesystem>
#include <optional>
#include <system_error>

namespace pravik {

using FolderId = FileIdentity;

// Nothing when `folder` is not a folder (or a link to one) that can be opened; then `error` says why.
std::optional<FolderId> IdentifyFolder(const std::filesystem::path& folder, std::error_code& error);

inline std::optional<FolderId> IdentifyFolder(const std::filesystem::path& folder)
{
    std::error_code ignored;
    return IdentifyFolder(folder, ignored);
}

// Whether `path` names a folder (or a link to one), whether or not it can be opened or read.
bool IsFolder(const std::filesystem::path& path);

// The name the file system resolves an existing file or folder to: links followed, and on Windows
// the case, short names and trailing dots of the name on disk. Nothing when it does not exist.
std::optional<std::filesystem::path> ResolvedPath(const std::filesystem::path& path);

} // namespace pravik
