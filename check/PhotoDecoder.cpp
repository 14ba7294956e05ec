#include "PhotoDecoder.h"

#include "DecodeBounds.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace pravik {

DecodedPhoto DecodePhoto(std::span<const unsigned char> bytes)
{
    if (!WithinDecodeBounds(bytes))
        return {};
    // imdecode only reads the buffer; the header takes a non-const pointer.
    cv::Mat buffer(1, static_cast<int>(bytes.size()), CV_8UC1, const_cast<unsigned char*>(bytes.data()));
    cv::Mat decoded = cv::imdecode(buffer, cv::IMREAD_ANYCOLOR);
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
