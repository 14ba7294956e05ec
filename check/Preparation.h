#pragma once

#include <opencv2/core.hpp>

#include <cstddef>
#include <vector>

namespace pravik {

// What a photo was prepared from and into: its own bytes and pixels, and the JPEG that was checked
// in its place.
struct Preparation {
    std::size_t originalBytes = 0;
    cv::Size originalSize;
    std::vector<unsigned char> jpeg;
    cv::Size size;
    int quality = 0;
};

} // namespace pravik
