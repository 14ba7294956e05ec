#include "check/WorkingJpeg.h"

#include "check/PhotoRules.h"
#include "files/ExportLayout.h"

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
    if (FitsWithMark(jpeg))
        return jpeg;
    // One try at the lowest quality tells a photo that can never fit without all the steps.
    cv::imencode(".jpg", image, jpeg, {cv::IMWRITE_JPEG_QUALITY, kLowestQuality});
    if (!FitsWithMark(jpeg))
        return std::nullopt;
    for (int quality = kDefaultQuality - kQualityStep; quality > kLowestQuality; quality -= kQualityStep) {
        std::vector<unsigned char> better;
        cv::imencode(".jpg", image, better, {cv::IMWRITE_JPEG_QUALITY, quality});
        if (FitsWithMark(better))
            return better;
    }
    return jpeg;
}

} // namespace pravik
