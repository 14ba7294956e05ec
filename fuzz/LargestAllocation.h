#pragma once

#include <cstddef>

namespace pravik::fuzz {

// The largest block allocated since the last reset, through the sanitizer's allocation hooks,
// which the first reset installs.
void ResetLargestAllocation();
std::size_t LargestAllocation();

} // namespace pravik::fuzz
