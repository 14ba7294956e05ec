#pragma once

#include <opencv2/core.hpp>

#include <optional>

namespace pravik {

// Where the face's centre stands in a frame, as a share of the frame's height from its top.
inline constexpr double kFrameFaceCentreFromTop = 0.4;

// The frame to cut around a face too narrow or too short for the face rules: the registration
// photo's proportions, the face at the middle of the allowed shares, at least the minimum pixels and
// inside the photo. Empty when the face passes, is too wide or too tall, or no such frame fits.
std::optional<cv::Rect> FrameForFace(cv::Size photo, const cv::Rect& face);

} // namespace pravik
