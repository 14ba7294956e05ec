#pragma once

#include "check/PhotoRules.h"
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
    bool inUse = false;             // Open: another program holds the file
    std::size_t length = 0;         // as measured, also when the size rule failed
    std::vector<unsigned char> bytes;
};

// A file longer than `maxLength` fails the size rule; a photo to be prepared may be longer than the
// rule allows.
PhotoFile ReadPhotoFile(const std::filesystem::path& path, std::size_t maxLength = kPhotoFileSizeLimit - 1);

} // namespace pravik
