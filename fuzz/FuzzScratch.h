#pragma once

#include <filesystem>
#include <span>

namespace pravik::fuzz {

// A folder of this fuzzing process's own under the temporary folder, made on first use and
// removed when the process exits.
const std::filesystem::path& ScratchDir();

// Replaces `path` with exactly these bytes; aborts when that fails, since the run means nothing then.
void WriteInput(const std::filesystem::path& path, std::span<const unsigned char> bytes);

} // namespace pravik::fuzz
