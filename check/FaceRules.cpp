#include "FaceRules.h"

#include "FaceDetection.h"
#include "Rounding.h"

namespace pravik {

cv::Rect FaceToPhotoCoordinates(const cv::Rect& detected)
{
    auto scaled = [](int v) { return RoundHalfEven(v * kDetectionScale); };
    return {scaled(detected.x), scaled(detected.y), scaled(detected.width), scaled(detected.height)};
}

Verdict CheckFaceProportions(cv::Size photo, const cv::Rect& face)
{
    const double rw = static_cast<double>(face.width) / photo.width;
    if (rw > kMaxFaceWidth || rw < kMinFaceWidth)
        return Verdict::FaceWidth;
    const double rh = static_cast<double>(face.height) / photo.height;
    if (rh > kMaxFaceHeight || rh < kMinFaceHeight)
        return Verdict::FaceHeight;
    return Verdict::Pass;
}

FaceOutcome CheckFaceRules(const cv::Mat& photo, cv::CascadeClassifier& cascade)
{
    FaceArray faces{};
    int count = 0;
    DetectFaces(photo, &cascade, faces, count, kDetectionScale);
    if (count == 0)
        return {Verdict::NoFace, std::nullopt};
    if (count > 1)
        return {Verdict::MultipleFaces, std::nullopt};
    const cv::Rect face = FaceToPhotoCoordinates(faces[0]);
    return {CheckFaceProportions(photo.size(), face), face};
}

} // namespace pravik
