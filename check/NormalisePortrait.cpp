/*
 * Passes the face to ComputeCropRect for a crop rectangle, then resizes that region, viewed in
 * place without a copy, to the registration size.
 */
#include "check/NormalisePortrait.h"

#include "check/CropRect.h"

#include <opencv2/imgproc.hpp>

namespace pravik {

NormalisedPortrait NormalisePortrait(const cv::Mat& photo, const cv::Rect& face)
{
    NormalisedPortrait result;
    result.crop = ComputeCropRect(photo.size(), face.x, face.y, face.width, face.height);
    cv::resize(photo(result.crop), result.image, cv::Size(kRegistrationWidth, kRegistrationHeight), 0, 0,
               cv::INTER_LINEAR);
    return result;
}

} // namespace pravik
