#pragma once

#include <filesystem>
#include <string>

namespace pravik {

// The name to hand a library that opens files with fopen (OpenCV's cascade loader, FreeType).
// On Windows that takes the ANSI code page: the name in it when it fits, else the short name.
std::string LibraryFileName(const std::filesystem::path& path);

} // namespace pravik
