#pragma once

#include <opencv2/core.hpp>

#include <cstddef>
#include <cstdint>
#include <span>

namespace pravik {

// What a photo to be prepared may be: phones and cameras write 1 to 10 MB and 12 to 50 megapixels.
inline constexpr std::size_t kMaxPrepareBytes = std::size_t{40} * 1024 * 1024;
inline constexpr std::uint64_t kMaxPreparePixels = 100'000'000;

// libjpeg keeps every coefficient of a JPEG of several scans, 2 bytes a sample whatever the output
// scale: bounded by what a three-component photo at today's decode bound takes.
inline constexpr std::uint64_t kMaxCoefficientBufferBytes = std::uint64_t{8'000'000} * 3 * 2;

// The short side that a reduced decode keeps at least, where the scale allows: more than that of
// any real photo that fits the size rule at quality 90 (about 500 for a plain portrait), so that
// the shrinking after it still has pixels to average.
inline constexpr int kReducedShortSide = 600;

enum class ReducedDecodeStatus {
    Decoded,
    OutOfBounds, // larger than a photo to be prepared may be, or than its decode may take
    Damaged,     // not decoded: unreadable, or a JPEG without its end
};

struct ReducedPhoto {
    ReducedDecodeStatus status = ReducedDecodeStatus::Damaged;
    cv::Mat image;     // 8-bit, 1 or 3 channels as the file holds them, EXIF orientation applied
    cv::Size original; // the file's pixels, turned as the image is
};

// Decodes a photo at the smallest of the scales 1, 1/2, 1/4 and 1/8 that keeps `shortSide` (or at
// the largest scale within today's decode bounds, where none keeps it): a JPEG through libjpeg's DCT scaling,
// so that its full size is never decoded; any other format at its own size, within today's bounds. OpenCV's
// exceptions pass through.
ReducedPhoto DecodeReduced(std::span<const unsigned char> bytes, int shortSide = kReducedShortSide);

} // namespace pravik
