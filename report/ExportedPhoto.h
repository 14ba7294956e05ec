#pragma once

#include <span>
#include <vector>

namespace pravik {

// The bytes of an exported photo: the normalised JPEG followed by PASS_MARK.
std::vector<unsigned char> ExportedPhotoBytes(std::span<const unsigned char> jpeg);

} // namespace pravik
