#pragma once

#include <filesystem>

namespace pravik {

// `path` made absolute against the current folder, as the system would take it; a Windows name
// that begins with \\?\ or \\.\ is absolute as it stands. Nothing need exist.
std::filesystem::path AbsolutePath(const std::filesystem::path& path);

} // namespace pravik
