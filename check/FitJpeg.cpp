#include "check/FitJpeg.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace pravik {

namespace {

// A photo at quality 90 takes about 2 bits a pixel: where the first guess starts.
constexpr double kFirstGuessBitsPerPixel = 2.0;
// The guesses aim this far under the limit, so that most land on the side that fits.
constexpr double kGuessMargin = 0.98;
// The size search stops once the widths that fit and that do not are this close.
constexpr int kSizeTolerancePercent = 2;
constexpr int kMaxSizeEncodes = 8;

std::vector<unsigned char> Encode(const cv::Mat& image, int quality, bool optimise)
{
    std::vector<unsigned char> bytes;
    cv::imencode(".jpg", image, bytes,
                 {cv::IMWRITE_JPEG_QUALITY, quality, cv::IMWRITE_JPEG_OPTIMIZE, optimise ? 1 : 0});
    return bytes;
}

class Fitter {
public:
    Fitter(const cv::Mat& image, std::size_t maxBytes) : m_image(image), m_maxBytes(maxBytes) { }

    cv::Size SizeFor(int width) const
    {
        return {width,
                static_cast<int>((std::int64_t{width} * m_image.rows + m_image.cols / 2) / m_image.cols)};
    }

    cv::Mat Shrunk(int width, int interpolation) const
    {
        if (width == m_image.cols)
            return m_image;
        cv::Mat shrunk;
        cv::resize(m_image, shrunk, SizeFor(width), 0, 0, interpolation);
        return shrunk;
    }

    // The largest width at which the stand-in fits; empty when not even `minWidth` does.
    std::optional<int> LargestWidth(int minWidth) const
    {
        const double pixels = m_maxBytes * 8 / kFirstGuessBitsPerPixel;
        int width = static_cast<int>(std::lround(std::sqrt(pixels * m_image.cols / m_image.rows)));
        width = std::clamp(width, minWidth, m_image.cols);
        std::optional<int> fits;
        int tooLarge = m_image.cols + 1;
        for (int encodes = 0; encodes < kMaxSizeEncodes; ++encodes) {
            const std::size_t bytes = Encode(Shrunk(width, cv::INTER_LINEAR), kFitSizeQuality, false).size();
            if (bytes <= m_maxBytes)
                fits = width;
            else
                tooLarge = width;
            const int low = fits.value_or(minWidth - 1);
            if (tooLarge - low <= std::max(1, low * kSizeTolerancePercent / 100))
                break;
            // The bytes grow about as the pixels do.
            const auto guess = std::lround(width * std::sqrt(kGuessMargin * m_maxBytes / bytes));
            width = static_cast<int>(std::clamp<long>(guess, low + 1, tooLarge - 1));
        }
        return fits;
    }

    // The highest quality at which `image` fits: up from kFitSizeQuality while it fits, or else
    // searched for below it.
    std::optional<FittedJpeg> HighestQuality(const cv::Mat& image) const
    {
        std::optional<FittedJpeg> fit;
        auto tryQuality = [&](int quality) {
            std::vector<unsigned char> bytes = Encode(image, quality, true);
            if (bytes.size() > m_maxBytes)
                return false;
            fit = FittedJpeg{std::move(bytes), image.size(), quality};
            return true;
        };
        if (tryQuality(kFitSizeQuality)) {
            for (int quality = kFitSizeQuality + 1; quality <= kFitMaxQuality && tryQuality(quality);
                 ++quality) { }
            return fit;
        }
        for (int low = kFitMinQuality, high = kFitSizeQuality - 1; low <= high;) {
            const int quality = (low + high) / 2;
            if (tryQuality(quality))
                low = quality + 1;
            else
                high = quality - 1;
        }
        return fit;
    }

private:
    const cv::Mat& m_image;
    std::size_t m_maxBytes;
};

} // namespace

std::optional<FittedJpeg> FitJpeg(const cv::Mat& image, std::size_t maxBytes, cv::Size minSize)
{
    if (image.cols < minSize.width || image.rows < minSize.height)
        return std::nullopt;
    Fitter fitter(image, maxBytes);
    int minWidth =
        std::max(minSize.width, static_cast<int>(std::int64_t{minSize.height} * image.cols / image.rows));
    while (fitter.SizeFor(minWidth).height < minSize.height)
        ++minWidth;
    if (minWidth > image.cols)
        return std::nullopt;
    const int width = fitter.LargestWidth(minWidth).value_or(minWidth);
    return fitter.HighestQuality(fitter.Shrunk(width, cv::INTER_AREA));
}

} // namespace pravik
