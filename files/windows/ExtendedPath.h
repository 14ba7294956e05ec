#pragma once

#include <filesystem>
#include <string>

namespace pravik {

// The name to hand Windows' wide calls: absolute, with \\?\ before it, so that a name past 260
// characters and a file named after a device (CON.jpg, nul.jpg, COM1.jpg) are taken as files.
std::wstring ExtendedPath(const std::filesystem::path& path);

} // namespace pravik
