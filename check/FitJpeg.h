#pragma once

#include <opencv2/core.hpp>

#include <cstddef>
#include <optional>
#include <vector>

namespace pravik {

// The quality at which the size is chosen, and the range that the quality then moves in.
inline constexpr int kFitSizeQuality = 90;
inline constexpr int kFitMaxQuality = 95; // the encoder's default, which the working file takes
inline constexpr int kFitMinQuality = 50;

struct FittedJpeg {
    std::vector<unsigned char> bytes;
    cv::Size size;
    int quality = 0;
};

// The image shrunk (never enlarged, its proportions kept) and encoded as a baseline JPEG of at most
// `maxBytes` and at least `minSize`, as large as fits. First the size: the largest at which a quick
// stand-in (a bilinear shrink, default Huffman tables, kFitSizeQuality) fits, found in a few
// encodes that each guess from the bytes the last one took. Then the quality: the image shrunk by
// area averaging with optimised Huffman tables, which takes a few percent fewer bytes than the
// stand-in, at the highest quality up to kFitMaxQuality that fits, or down to kFitMinQuality where
// even `minSize` does not fit at kFitSizeQuality. Empty when nothing fits or the image is smaller
// than `minSize`. OpenCV's exceptions pass through.
std::optional<FittedJpeg> FitJpeg(const cv::Mat& image, std::size_t maxBytes, cv::Size minSize);

} // namespace pravik
