#pragma once

#include <opencv2/core.hpp>

namespace pravik {

struct NormalisedPortrait {
    cv::Rect crop; // in photo coordinates
    cv::Mat image; // 295 x 413, the photo's type
};

// Cuts the crop rectangle around the face out of the photo and stretches it to 295 x 413,
// each direction by its own factor. The photo is not changed.
NormalisedPortrait NormalisePortrait(const cv::Mat& photo, const cv::Rect& face);

} // namespace pravik
