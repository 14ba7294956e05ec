#include "check/WorkingJpeg.h"

#include "check/PhotoRules.h"

#include <opencv2/imgcodecs.hpp>

namespace pravik {

namespace {

constexpr int kLowestQuality = 5;
constexpr int kQualityStep = 5;
constexpr int kDefaultQuality = 95; // the encoder's own default

bool Fits(const std::vector<unsigned char>& jpeg, std::size_t trailer)
{
    return jpeg.size() + trailer < kPhotoFileSizeLimit;
}

} // namespace

std::optional<std::vector<unsigned char>> EncodeWorkingJpeg(const cv::Mat& image, std::size_t trailer)
{
    std::vector<unsigned char> jpeg;
    cv::imencode(".jpg", image, jpeg);
    if (Fits(jpeg, trailer))
        return jpeg;
    // One try at the lowest quality tells a photo that can never fit without all the steps.
    cv::imencode(".jpg", image, jpeg, {cv::IMWRITE_JPEG_QUALITY, kLowestQuality});
    if (!Fits(jpeg, trailer))
        return std::nullopt;
    for (int quality = kDefaultQuality - kQualityStep; quality > kLowestQuality; quality -= kQualityStep) {
        std::vector<unsigned char> better;
        cv::imencode(".jpg", image, better, {cv::IMWRITE_JPEG_QUALITY, quality});
        if (Fits(better, trailer))
            return better;
    }
    return jpeg;
}

} // namespace pravik
