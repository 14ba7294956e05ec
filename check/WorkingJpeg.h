#pragma once

#include <opencv2/core.hpp>

#include <optional>
#include <vector>

namespace pravik {

// The JPEG that goes into the working file: the encoder's default settings first, and only when
// that file plus the pass mark would reach the photo size limit, lower qualities in steps of 5, so
// that what the export writes passes the size rule when it is opened again. Empty when even the
// lowest quality does not fit.
std::optional<std::vector<unsigned char>> EncodeWorkingJpeg(const cv::Mat& image);

} // namespace pravik
