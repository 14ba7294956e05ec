#pragma once

#include <filesystem>

namespace pravik {

// Whether another program holds `file` open so that it cannot be replaced now: on Windows, a
// program that opened it without letting others delete it (a photo viewer, an editor); never on
// POSIX, where a replacement leaves open files alone.
bool FileHeldOpen(const std::filesystem::path& file);

} // namespace pravik
