#pragma once

#include <cstddef>

namespace pravik {

// The sign-up's photo rules, each figure stated once. The messages, the details, the explanation
// drawing, the crop, the window's artwork, the service's GET /v1/rules and through it the page
// take their figures from here; tests/oracle/rules_in_docs.sh holds the README and the manual
// pages to them. Shares are whole percent throughout.

// Bytes; a photo file, exported ones included, must be shorter.
inline constexpr std::size_t kPhotoFileSizeLimit = std::size_t{31} * 1024;
// The limit in KiB as the sign-up's messages state it ("不能大于30K"): less than the real one.
inline constexpr int kStatedFileSizeKiB = 30;

// Pixels; a photo of exactly this size passes.
inline constexpr int kMinPhotoWidth = 190;
inline constexpr int kMinPhotoHeight = 254;

// Percent of the scanned area that must be white background; exactly this passes.
inline constexpr int kMinBackgroundPercent = 20;
// A pixel of the half-size HSV copy is white when its saturation is at most this and its value
// (brightness) at least that, both of 255.
inline constexpr int kMaxWhiteSaturation = 30;
inline constexpr int kMinWhiteValue = 221;

// A face side as a share of the photo's side, in whole percent; both ends are allowed.
struct PercentRange {
    int min = 0;
    int max = 0;
    // The same doubles as the decimals 0.33, 0.75, ...: the rules compare with these.
    constexpr double MinFraction() const { return min / 100.0; }
    constexpr double MaxFraction() const { return max / 100.0; }
};
inline constexpr PercentRange kFaceWidthPercent{33, 75};
inline constexpr PercentRange kFaceHeightPercent{20, 57};

// Pixels of the registration photo (5:7) that a passing photo becomes.
inline constexpr int kRegistrationWidth = 295;
inline constexpr int kRegistrationHeight = 413;

} // namespace pravik
