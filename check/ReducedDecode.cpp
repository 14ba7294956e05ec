#include "check/ReducedDecode.h"

#include "check/DecodeBounds.h"
#include "check/JpegDecode.h"
#include "check/JpegSignature.h"
#include "check/LibjpegReading.h"

#include <opencv2/imgcodecs.hpp>

#include <array>

namespace pravik {

namespace {

std::uint64_t Reduced(std::uint64_t side, int denominator)
{
    return (side + denominator - 1) / denominator; // as libjpeg rounds a scaled side
}

// The largest denominator whose output stays within the decode bound and keeps `shortSide`;
// where none keeps it, the smallest that stays within the bound.
int ChooseDenominator(const DeclaredImage& image, int shortSide)
{
    static constexpr std::array<int, 4> denominators = {1, 2, 4, 8};
    int chosen = 0;
    for (int d : denominators) {
        std::uint64_t width = Reduced(image.width, d), height = Reduced(image.height, d);
        if (width * height > kMaxDecodedPixels)
            continue;
        if (chosen != 0 && std::min(width, height) < static_cast<std::uint64_t>(shortSide))
            break;
        chosen = d;
    }
    return chosen;
}

ReducedPhoto Decode(std::span<const unsigned char> bytes, const DeclaredImage& image, int denominator)
{
    // imdecode only reads the buffer; the header takes a non-const pointer.
    cv::Mat buffer(1, static_cast<int>(bytes.size()), CV_8UC1, const_cast<unsigned char*>(bytes.data()));
    ReducedPhoto photo{ReducedDecodeStatus::Decoded,
                       HasJpegSignature(bytes) ? DecodeJpeg(bytes, denominator)
                                               : cv::imdecode(buffer, cv::IMREAD_ANYCOLOR),
                       {}};
    if (photo.image.empty())
        return {};
    const auto width = static_cast<int>(image.width), height = static_cast<int>(image.height);
    const bool turned = photo.image.cols != static_cast<int>(Reduced(image.width, denominator));
    photo.original = turned ? cv::Size(height, width) : cv::Size(width, height);
    return photo;
}

ReducedPhoto OutOfBounds()
{
    return {ReducedDecodeStatus::OutOfBounds, {}, {}};
}

} // namespace

ReducedPhoto DecodeReduced(std::span<const unsigned char> bytes, int shortSide)
{
    if (bytes.size() > kMaxPrepareBytes)
        return OutOfBounds();
    auto declared = ReadDeclaredImage(bytes);
    if (!declared)
        return {};
    if (!HasJpegSignature(bytes))
        return WithinDecodeBounds(*declared) ? Decode(bytes, *declared, 1) : OutOfBounds();

    // A JPEG's scans are walked at full size whatever the scale.
    const std::uint64_t pixels = declared->width * declared->height;
    const auto scans = static_cast<std::uint64_t>(declared->scans);
    if (pixels > kMaxPreparePixels || declared->scans > kMaxJpegScans || pixels * scans > kMaxJpegScanPixels)
        return OutOfBounds();
    // Without its end it may be a cut-off upload, whose missing rows the decoder would make up.
    if (declared->unterminated)
        return {};
    auto coefficients = CoefficientBufferBytes(bytes);
    if (!coefficients)
        return {};
    if (*coefficients > kMaxCoefficientBufferBytes)
        return OutOfBounds();
    return Decode(bytes, *declared, ChooseDenominator(*declared, shortSide));
}

} // namespace pravik
