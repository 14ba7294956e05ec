#pragma once

#include "check/Verdict.h"

#include <opencv2/core.hpp>
#include <opencv2/objdetect.hpp>

#include <optional>

namespace pravik {

struct FaceOutcome {
    Verdict verdict = Verdict::Pass; // Pass, NoFace, MultipleFaces, FaceWidth or FaceHeight
    std::optional<cv::Rect> face;    // photo coordinates, not clipped; set once one face was found
    int count = 0;                   // faces the detector reported
};

// The face rules: exactly one face, 33 % to 75 % of the photo's width and 20 % to 57 % of its
// height, width tested first.
FaceOutcome CheckFaceRules(const cv::Mat& photo, cv::CascadeClassifier& cascade);

// Face width and height bounds, as fractions of the photo's; both ends are allowed.
inline constexpr double kMinFaceWidth = 0.33;
inline constexpr double kMaxFaceWidth = 0.75;
inline constexpr double kMinFaceHeight = 0.2;
inline constexpr double kMaxFaceHeight = 0.57;

// The face sides, in pixels, that the proportion rules allow on a photo side of `photoSide`; empty
// (min > max) when no whole number of pixels fits.
struct SideRange {
    int min = 0;
    int max = 0;
};
SideRange AllowedFaceWidths(int photoWidth);
SideRange AllowedFaceHeights(int photoHeight);

// A face found on the reduced detection image, scaled back to the photo.
cv::Rect FaceToPhotoCoordinates(const cv::Rect& detected);

// The proportion rules alone, on a face in photo coordinates.
Verdict CheckFaceProportions(cv::Size photo, const cv::Rect& face);

} // namespace pravik
