#pragma once

#include <opencv2/core.hpp>

#include <span>

namespace pravik {

// Decodes a JPEG as cv::imdecode with IMREAD_ANYCOLOR does (scaled by libjpeg to 1/2, 1/4 or 1/8
// when asked, EXIF orientation applied), pixel for pixel, but with an error manager of its own:
// libjpeg's messages go to DecoderMessages, never to stderr. Empty when it does not load.
cv::Mat DecodeJpeg(std::span<const unsigned char> jpeg, int scaleDenominator = 1);

} // namespace pravik
