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

bool ShareOutside(int side, int photoSide, double minShare, double maxShare)
{
    const double share = static_cast<double>(side) / photoSide;
    return share > maxShare || share < minShare;
}

// Found by the rule's own comparison, so that the ends agree with it exactly.
SideRange AllowedSides(int photoSide, double minShare, double maxShare)
{
    SideRange range{static_cast<int>(minShare * photoSide), static_cast<int>(maxShare * photoSide) + 1};
    while (range.min <= range.max && ShareOutside(range.min, photoSide, minShare, maxShare))
        ++range.min;
    while (range.max >= range.min && ShareOutside(range.max, photoSide, minShare, maxShare))
        --range.max;
    return range;
}

} // namespace

SideRange AllowedFaceWidths(int photoWidth)
{
    return AllowedSides(photoWidth, kMinFaceWidth, kMaxFaceWidth);
}

SideRange AllowedFaceHeights(int photoHeight)
{
    return AllowedSides(photoHeight, kMinFaceHeight, kMaxFaceHeight);
}

Verdict CheckFaceProportions(cv::Size photo, const cv::Rect& face)
{
    if (ShareOutside(face.width, photo.width, kMinFaceWidth, kMaxFaceWidth))
        return Verdict::FaceWidth;
    if (ShareOutside(face.height, photo.height, kMinFaceHeight, kMaxFaceHeight))
        return Verdict::FaceHeight;
    return Verdict::Pass;
}

FaceOutcome CheckFaceRules(const cv::Mat& photo, cv::CascadeClassifier& cascade)
{
    FaceArray faces{};
    int count = 0;
    DetectFaces(photo, &cascade, faces, count, kDetectionScale);
    if (count == 0)
        return {Verdict::NoFace, std::nullopt, count};
    if (count > 1)
        return {Verdict::MultipleFaces, std::nullopt, count};
    const cv::Rect face = FaceToPhotoCoordinates(faces[0]);
    return {CheckFaceProportions(photo.size(), face), face, count};
}

} // namespace pravik
