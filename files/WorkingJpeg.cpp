/*
 * Encodes an image as a JPEG that, with the mark added, stays below the photo size limit.
 */
#include "WorkingJpeg.h"

#include "ExportLayout.h"

#include <opencv2/imgcodecs.hpp>

namespace pravik {

namespace {

constexpr int kLowestQuality = 5;
constexpr int kQualityStep = 5;
constexpr int kDefaultQuality = 95; // the encoder's own default

bool FitsWithMark(const std::vector<unsigned char>& jpeg)
{
    return jpeg.size() + PASS_MARK.size() < kPhotoFileSizeLimit;
}

} // namespace

std::optional<std::vector<unsigned char>> EncodeWorkingJpeg(const cv::Mat& image)
{
    std::vector<unsigned char> jpeg;
    cv::imencode(".jpg", image, jpeg);
    // After the default, tries 90, 85 and so on down to 5; if that is still too large, quality
    // reaches 0 and there is no result.
    for (int quality = kDefaultQuality - kQualityStep; !FitsWithMark(jpeg); quality -= kQualityStep) {
        if (quality < kLowestQuality)
            return std::nullopt;
        cv::imencode(".jpg", image, jpeg, {cv::IMWRITE_JPEG_QUALITY, quality});
    }
    return jpeg;
}

} // namespace pravik
