#pragma once

#include "files/AtomicFile.h"

#include <filesystem>
#include <span>

namespace pravik {

// Writes an exported photo (ExportedPhotoBytes). The bytes go to a temporary file first, which
// takes the target's name only once complete. Without `replace`, an existing target is left alone
// (EEXIST), also when another process creates it meanwhile.
WriteOutcome WriteExportedPhoto(const std::filesystem::path& target, std::span<const unsigned char> jpeg,
                                bool replace, std::span<const unsigned char> markTag = {});

} // namespace pravik
