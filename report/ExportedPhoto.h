#pragma once

#include <span>
#include <vector>

namespace pravik {

// The bytes of an exported photo: the normalised JPEG, the site's tag of it when the check had
// keys, and PASS_MARK.
std::vector<unsigned char> ExportedPhotoBytes(std::span<const unsigned char> jpeg,
                                              std::span<const unsigned char> markTag = {});

} // namespace pravik
