#pragma once

#include "check/CheckSequence.h"

#include <opencv2/core.hpp>

#include <string>

namespace pravik {

// Where the parts of an explanation image lie: a banner with the verdict, the photo scaled to a
// readable size, a ruler for the face height to its right and one for the face width below it,
// then, where there is a font for them, the message and the figures.
struct ExplanationLayout {
    double scale = 1.0; // photo pixels to canvas pixels
    cv::Rect banner;
    cv::Rect photo;
    cv::Rect heightRuler;
    cv::Rect widthRuler;
    cv::Rect text;
    cv::Size canvas;

    cv::Point ToCanvas(cv::Point2d photoPoint) const;
    int ToCanvasX(double photoX) const { return ToCanvas({photoX, 0}).x; }
    int ToCanvasY(double photoY) const { return ToCanvas({0, photoY}).y; }
};

// `photo` is the loaded photo's size, or empty for a file that did not load. Without text (no
// font to word it in, as in the browser, where the page words it) the canvas ends below the
// width ruler and is no wider than the photo and its rulers.
ExplanationLayout LayoutExplanation(cv::Size photo, bool withText);

// Colours (BGR) of the marks, solid unless said otherwise.
inline const cv::Scalar kCountedColour{40, 200, 40}; // blended into the counted pixels
inline const cv::Scalar kMissColour{0, 0, 255};
inline const cv::Scalar kFaceColour{230, 120, 0};
inline const cv::Scalar kAllowedColour{130, 220, 130};
inline const cv::Scalar kCropColour{200, 0, 200};

// Draws why the check of `result` ended as it did. `visits` is the background scan's map
// (MeasureBackground), empty when the check did not get that far.
cv::Mat DrawExplanation(const CheckResult& result, const cv::Mat& visits, const std::string& fileName);

} // namespace pravik
