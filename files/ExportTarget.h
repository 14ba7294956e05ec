#pragma once

#include "files/RegularFileRead.h"

#include <filesystem>

namespace pravik {

// The working file under another name (a hard or symbolic link, the same path), a folder, a
// read-only file: none of them may be written over. 0 when the target may be written, else the
// error to report.
int TargetRefusal(const std::filesystem::path& target, const RegularFileRead& working);

} // namespace pravik
