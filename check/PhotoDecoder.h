#pragma once

#include <opencv2/core.hpp>

#include <span>

namespace pravik {

struct DecodedPhoto {
    cv::Mat image;           // 8-bit, 3 channels in blue, green, red order; empty when not loaded
    int decodedChannels = 0; // as the file held it
};

// Decodes like loading the file with IMREAD_ANYCOLOR (EXIF orientation applied), after the decode
// bounds allow it; a JPEG whose bytes end before its image data is complete is not loaded. Grey
// photos become three equal channels so that every later stage takes them. OpenCV's exceptions
// pass through.
DecodedPhoto DecodePhoto(std::span<const unsigned char> bytes);

} // namespace pravik
