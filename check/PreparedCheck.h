#pragma once

#include "check/CheckSequence.h"

namespace pravik {

// Prepares the photo and checks the prepared JPEG in its place, its preparation in the result. A
// photo that needs no preparing, or cannot be prepared, is checked as it is; one with more bytes or
// pixels than a photo to be prepared may have gets the load verdict. No exception leaves it.
CheckResult RunPreparedCheck(std::span<const unsigned char> bytes, const std::string& name,
                             const CheckOptions& options);

// The same over a file, read whole up to the bytes a photo to be prepared may have.
CheckResult RunPreparedCheck(const std::filesystem::path& path, const CheckOptions& options);

} // namespace pravik
