#pragma once

#include "check/CheckSequence.h"

#include <vector>

namespace pravik {

// The longer side of a mended photo as shown for a candidate to look at.
inline constexpr int kMendedPreviewMaxSide = 1280;

// What the mending steps made of the photo, for a candidate to compare with their own before using
// it, whatever its verdict: a PNG, never a JPEG, so that it cannot pass for a photo to hand in (it
// has no pass mark either), reduced to kMendedPreviewMaxSide. Empty when no step changed the photo.
std::vector<unsigned char> MendedPreviewPng(const CheckResult& result);

} // namespace pravik
