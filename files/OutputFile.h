#pragma once

#include "files/AtomicFile.h"

#include <filesystem>
#include <span>

namespace pravik {

// Writes a report file the user named. A regular file or a new name is replaced whole, through a
// symbolic link to the file it names; a device or a pipe in its place (/dev/stdout, a FIFO) is
// written to as it stands, since replacing it would take it away.
WriteOutcome WriteOutputFile(const std::filesystem::path& target, std::span<const unsigned char> bytes);

} // namespace pravik
