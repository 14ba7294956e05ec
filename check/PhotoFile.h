#pragma once

#include "check/Verdict.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace pravik {

// The intake reads of an opened photo. The whole file is read once, since it must be under the
// size limit anyway: the size rule, the header, the trailer and the decode then all see the same
// bytes, however the file changes meanwhile.
struct PhotoFile {
    std::optional<Verdict> failure; // Open, Size or Read
    std::size_t length = 0;         // as measured, also when the size rule failed
    std::vector<unsigned char> bytes;
};

PhotoFile ReadPhotoFile(const std::filesystem::path& path);

} // namespace pravik
