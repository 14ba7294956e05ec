#pragma once

#include "check/PhotoRules.h"
#include "check/Verdict.h"

#include <opencv2/core.hpp>
#include <opencv2/objdetect.hpp>

#include <optional>

namespace pravik {

struct FaceOutcome {
    Verdict verdict = Verdict::Pass; // Pass, NoFace, FaceWidth or FaceHeight
    std::optional<cv::Rect> face;    // photo coordinates, not clipped; set once the face was found
    int count = 0;                   // faces found: 0 or 1
};

// The face rules on the biggest face the detector finds (the photo is judged by it, however many
// it shows): its width and height within the shares of the photo's that
// kFaceWidthPercent and kFaceHeightPercent allow, width tested first.
FaceOutcome CheckFaceRules(const cv::Mat& photo, cv::CascadeClassifier& cascade);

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
