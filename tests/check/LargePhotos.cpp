/*
 * Builds oversized JPEG inputs in memory from small ones. Pixels are scaled or bordered with
 * OpenCV and encoded by Jpeg; the decode bombs are then made by editing the encoded bytes, so a
 * small amount of real data stands behind a large declared size or decoding cost. The functions at
 * the end chain these steps with fixed numbers.
 */
#include "tests/check/LargePhotos.h"

#include "check/ReducedDecode.h"
#include "tests/check/TestFiles.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>

namespace pravik::test {

cv::Mat ScaledUp(const std::string& name, double megapixels, double noise)
{
    cv::Mat photo = cv::imread(TestPhotograph(name).string(), cv::IMREAD_ANYCOLOR);
    // The scale applies to both sides, hence the root of the area ratio: 3 megapixels enlarged to
    // 12 gives 2.
    const double scale = std::sqrt(megapixels * 1e6 / photo.total());
    cv::Mat large;
    cv::resize(photo, large, {}, scale, scale, cv::INTER_CUBIC);
    if (noise > 0) {
        // Signed 16-bit, because the noise goes below zero; the last conversion clamps the sum
        // back to the image's own range.
        cv::Mat grain(large.size(), CV_MAKETYPE(CV_16S, large.channels()));
        cv::randn(grain, 0, noise);
        cv::Mat sum;
        large.convertTo(sum, grain.type());
        sum += grain;
        sum.convertTo(large, large.type());
    }
    return large;
}

Bytes Jpeg(const cv::Mat& image, int quality, bool progressive)
{
    Bytes bytes;
    cv::imencode(".jpg", image, bytes,
                 {cv::IMWRITE_JPEG_QUALITY, quality, cv::IMWRITE_JPEG_PROGRESSIVE, progressive});
    return bytes;
}

cv::Mat Widened(const cv::Mat& image)
{
    cv::Mat wide;
    // Brings the width to about 4/3 of the height: 300 x 400 gets 266 - 150 = 116 a side, so 532 x
    // 400.
    const int side = image.rows * 2 / 3 - image.cols / 2;
    cv::copyMakeBorder(image, wide, 0, 0, side, side, cv::BORDER_CONSTANT, cv::Scalar::all(255));
    return wide;
}

Bytes DeclaringSize(Bytes jpeg, int width, int height)
{
    // After the two marker bytes come two of length and one of precision, then height and width,
    // high byte first: 10000 is stored as 0x27, 0x10.
    for (std::size_t i = 2; i + 8 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
            jpeg[i + 5] = height >> 8;
            jpeg[i + 6] = height & 0xFF;
            jpeg[i + 7] = width >> 8;
            jpeg[i + 8] = width & 0xFF;
            break;
        }
    return jpeg;
}

Bytes PaddedTo(Bytes bytes, std::size_t length)
{
    bytes.resize(length, 0);
    return bytes;
}

Bytes RepeatingItsFirstScan(const Bytes& progressive, std::size_t length)
{
    // 0xFF 0x00 is an escaped data byte and 0xD0 to 0xD7 are restart markers; both belong to the
    // scan's data and do not end it.
    auto isMarker = [&](std::size_t i) {
        const unsigned char code = progressive[i + 1];
        return progressive[i] == 0xFF && code != 0 && (code < 0xD0 || code > 0xD7);
    };
    std::size_t first = 2;
    while (!(progressive[first] == 0xFF && progressive[first + 1] == 0xDA))
        ++first;
    std::size_t end = first + 2;
    while (!isMarker(end))
        ++end;
    Bytes bomb(progressive.begin(), progressive.begin() + end);
    // The 2 leaves room for the end-of-image marker, so the repeats never push the result past
    // `length`.
    while (bomb.size() + (end - first) + 2 <= length)
        bomb.insert(bomb.end(), progressive.begin() + first, progressive.begin() + end);
    bomb.insert(bomb.end(), {0xFF, 0xD9});
    return bomb;
}

Bytes PhoneJpeg()
{
    return Jpeg(ScaledUp("id_white_01.jpg", 12, 6), 93);
}

Bytes DistantPortrait(const std::string& name, int quality)
{
    const cv::Mat photo = cv::imread(TestPhotograph(name).string(), cv::IMREAD_COLOR);
    cv::Mat wall;
    cv::copyMakeBorder(photo, wall, photo.rows / 2, photo.rows / 2, photo.cols / 2, photo.cols / 2,
                       cv::BORDER_REPLICATE);
    return Jpeg(wall, quality);
}

Bytes HundredMegapixelsIn40KB()
{
    return PaddedTo(DeclaringSize(Jpeg(Solid(400, 400), 90), 10000, 10000), 40'000);
}

Bytes Header65500Square()
{
    return PaddedTo(DeclaringSize(Jpeg(Solid(400, 400), 90), 65500, 65500), 40'000);
}

Bytes ManyScansAt40MB()
{
    return RepeatingItsFirstScan(Jpeg(ScaledUp("id_white_01.jpg", 12, 4), 95, true), kMaxPrepareBytes);
}

} // namespace pravik::test
