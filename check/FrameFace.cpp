/*
 * Works out where to crop a photo so that a face too small for the proportion rules passes them.
 * The frame is sized from the face's width, or from its height if that fails, then tested by the
 * same rules, placed around the face and rejected if it leaves the photo.
 */
#include "check/FrameFace.h"

#include "check/FaceRules.h"
#include "check/PhotoRules.h"
#include "check/Rounding.h"

namespace pravik {

namespace {

cv::Size FromWidth(double width)
{
    return {RoundHalfEven(width), RoundHalfEven(width * kRegistrationHeight / kRegistrationWidth)};
}

cv::Size FromHeight(double height)
{
    return {RoundHalfEven(height * kRegistrationWidth / kRegistrationHeight), RoundHalfEven(height)};
}

// Cropping only raises a face's share, so a face over either upper limit cannot be helped.
bool TooLarge(cv::Size photo, const cv::Rect& face)
{
    return static_cast<double>(face.width) / photo.width > kFaceWidthPercent.MaxFraction()
           || static_cast<double>(face.height) / photo.height > kFaceHeightPercent.MaxFraction();
}

} // namespace

std::optional<cv::Rect> FrameForFace(cv::Size photo, const cv::Rect& face)
{
    if (CheckFaceProportions(photo, face) == Verdict::Pass || TooLarge(photo, face))
        return std::nullopt;
    // Dividing by the middle share gives the frame side: a face 300 wide at a middle share of 0.6
    // needs a frame 500 wide.
    cv::Size frame =
        FromWidth(face.width / ((kFaceWidthPercent.MinFraction() + kFaceWidthPercent.MaxFraction()) / 2));
    if (CheckFaceProportions(frame, face) != Verdict::Pass)
        frame = FromHeight(face.height
                           / ((kFaceHeightPercent.MinFraction() + kFaceHeightPercent.MaxFraction()) / 2));
    if (CheckFaceProportions(frame, face) != Verdict::Pass || frame.width < kMinPhotoWidth
        || frame.height < kMinPhotoHeight)
        return std::nullopt;
    const cv::Rect rect(RoundHalfEven(face.x + face.width / 2.0 - frame.width / 2.0),
                        RoundHalfEven(face.y + face.height / 2.0 - frame.height * kFrameFaceCentreFromTop),
                        frame.width, frame.height);
    // The intersection equals the frame only when the frame lies wholly inside; it is not shifted
    // to fit.
    if ((rect & cv::Rect({}, photo)) != rect)
        return std::nullopt;
    return rect;
}

} // namespace pravik
