/*
 * Judges whether the largest detected face takes up an allowed share of the photo's width and
 * height. CheckFaceRules gets the face from DetectFace in reduced-image pixels and scales it back
 * before the proportion test, which needs face and photo in the same units. The same share
 * comparison also yields the allowed side lengths in pixels.
 */
#include "check/FaceRules.h"

#include "check/FaceDetection.h"
#include "check/Rounding.h"

namespace pravik {

cv::Rect FaceToPhotoCoordinates(const cv::Rect& detected)
{
    auto scaled = [](int v) { return RoundHalfEven(v * kDetectionScale); };
    return {scaled(detected.x), scaled(detected.y), scaled(detected.width), scaled(detected.height)};
}

namespace {

// A share equal to either limit is allowed. The cast keeps the division from truncating to a whole
// number.
bool ShareOutside(int side, int photoSide, PercentRange allowed)
{
    const double share = static_cast<double>(side) / photoSide;
    return share > allowed.MaxFraction() || share < allowed.MinFraction();
}

// Found by the rule's own comparison, so that the ends agree with it exactly.
SideRange AllowedSides(int photoSide, PercentRange allowed)
{
    // Truncation starts min at or below its final value and max above its own, so the loops only
    // move inwards. Limits of 50 and 70 percent on a side of 101 would start at 50 and 71 and end
    // at 51 and 70.
    SideRange range{static_cast<int>(allowed.MinFraction() * photoSide),
                    static_cast<int>(allowed.MaxFraction() * photoSide) + 1};
    while (range.min <= range.max && ShareOutside(range.min, photoSide, allowed))
        ++range.min;
    while (range.max >= range.min && ShareOutside(range.max, photoSide, allowed))
        --range.max;
    return range;
}

} // namespace

SideRange AllowedFaceWidths(int photoWidth)
{
    return AllowedSides(photoWidth, kFaceWidthPercent);
}

SideRange AllowedFaceHeights(int photoHeight)
{
    return AllowedSides(photoHeight, kFaceHeightPercent);
}

Verdict CheckFaceProportions(cv::Size photo, const cv::Rect& face)
{
    if (ShareOutside(face.width, photo.width, kFaceWidthPercent))
        return Verdict::FaceWidth;
    if (ShareOutside(face.height, photo.height, kFaceHeightPercent))
        return Verdict::FaceHeight;
    return Verdict::Pass;
}

FaceOutcome CheckFaceRules(const cv::Mat& photo, cv::CascadeClassifier& cascade)
{
    const std::optional<cv::Rect> detected = DetectFace(photo, cascade, kDetectionScale);
    if (!detected)
        return {Verdict::NoFace, std::nullopt, 0};
    const cv::Rect face = FaceToPhotoCoordinates(*detected);
    return {CheckFaceProportions(photo.size(), face), face, 1};
}

} // namespace pravik
