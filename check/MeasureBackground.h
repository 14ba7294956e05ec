#pragma once

#include <opencv2/core.hpp>

namespace pravik {

// What the scan did with each pixel of the half-size copy, for pictures that explain a verdict.
enum BackgroundVisit : unsigned char {
    kNotVisited = 0,
    kBackground = 1, // counted
    kMiss = 2,       // not background; the fifth miss of a scan ends it
};

// Share of white background in percent: the upper three quarters of a half-size HSV copy,
// scanned from both side edges inwards until the fifth non-white pixel. `visits`, when given,
// receives a half-size map of BackgroundVisit codes.
double MeasureBackground(const cv::Mat& photo, cv::Mat* visits = nullptr);

} // namespace pravik
