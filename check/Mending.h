#pragma once

#include "check/WhitenBackdrop.h"

#include <opencv2/core.hpp>

#include <optional>
#include <vector>

namespace pravik {

// The mending steps a caller asks for; they run in this order: frame, whiten, prepare.
struct MendOptions {
    bool frame = false;
    bool whiten = false;
    bool prepare = false;
};

// What the mending steps did to a photo before its check.
struct Mending {
    std::optional<cv::Rect> framed;    // the rectangle cut from the photo as decoded
    std::optional<cv::Vec3b> backdrop; // whitened: the backdrop's colour found, BGR
    double changedShare = 0;           // whitened: percent of the pixels changed
    std::optional<WhitenRefusal> whitenRefused;
    cv::Mat before;                  // the photo the steps started from, when one was used
    cv::Mat after;                   // what they made of it
    std::vector<unsigned char> jpeg; // the mended photo as checked
    bool Used() const { return framed || backdrop; }
};

} // namespace pravik
