#include "check/PhotoDecoder.h"

#include "check/DecodeBounds.h"
#include "check/JpegDecode.h"
#include "check/JpegSignature.h"
#include "check/LibjpegReading.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <vector>

namespace pravik {

namespace {

cv::Mat Decode(std::span<const unsigned char> bytes)
{
    if (HasJpegSignature(bytes))
        return DecodeJpeg(bytes);
    // imdecode only reads the buffer; the header takes a non-const pointer.
    cv::Mat buffer(1, static_cast<int>(bytes.size()), CV_8UC1, const_cast<unsigned char*>(bytes.data()));
    return cv::imdecode(buffer, cv::IMREAD_ANYCOLOR);
}

// A JPEG that runs to the end of its bytes: the file loader's source then supplies the end marker,
// while the decoder over memory stops short and repeats the row above into every row it could not
// finish. libjpeg's own reading says whether the image data was complete; a photo whose data ran
// out is damaged and not loaded, a complete one is decoded ended as the file loader ends it.
cv::Mat DecodeUnterminatedJpeg(std::span<const unsigned char> bytes)
{
    auto reading = ReadWithLibjpeg(bytes);
    if (!reading || reading->failed || reading->ranOutOfData)
        return {};
    std::vector<unsigned char> ended(bytes.begin(), bytes.end());
    ended.insert(ended.end(), {0xFF, 0xD9});
    return Decode(ended);
}

} // namespace

DecodedPhoto DecodePhoto(std::span<const unsigned char> bytes)
{
    auto declared = ReadDeclaredImage(bytes);
    if (!declared || !WithinDecodeBounds(*declared))
        return {};
    cv::Mat decoded = declared->unterminated ? DecodeUnterminatedJpeg(bytes) : Decode(bytes);
    if (decoded.empty())
        return {};

    DecodedPhoto photo{{}, decoded.channels()};
    switch (decoded.channels()) {
    case 1: cv::cvtColor(decoded, photo.image, cv::COLOR_GRAY2BGR); break;
    case 4: cv::cvtColor(decoded, photo.image, cv::COLOR_BGRA2BGR); break;
    default: photo.image = decoded; break;
    }
    return photo;
}

} // namespace pravik
