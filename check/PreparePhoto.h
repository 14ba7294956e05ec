#pragma once

#include "check/Preparation.h"

#include <span>

namespace pravik {

enum class PrepareOutcome {
    Untouched,   // already meets the intake rules: checked as it is
    Prepared,    // shrunk and encoded into `preparation.jpeg`
    Unprepared,  // too small to begin with, damaged, or no size fits: checked as it is
    OutOfBounds, // more bytes or pixels than a photo to be prepared may have
};

struct PreparedPhoto {
    PrepareOutcome outcome = PrepareOutcome::Unprepared;
    Preparation preparation; // when Prepared
};

// Scales a photo down and encodes it as a JPEG that meets the size, signature and pixel rules, with
// no other change to the picture: no crop, no colour or background edit. A photo under the size
// limit that is a JPEG or carries the pass mark is left alone. OpenCV's exceptions and
// std::bad_alloc pass through.
PreparedPhoto PreparePhoto(std::span<const unsigned char> bytes);

} // namespace pravik
