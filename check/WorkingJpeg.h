#pragma once

#include "files/ExportLayout.h"

#include <opencv2/core.hpp>

#include <optional>
#include <vector>

namespace pravik {

// The JPEG that goes into the working file: the encoder's default settings first, and only when
// that file plus what its export adds (`trailer`: the pass mark, and a site's tag) would reach the
// photo size limit, lower qualities in steps of 5, so that what the export writes passes the size
// rule when it is opened again. Empty when even the lowest quality does not fit.
std::optional<std::vector<unsigned char>> EncodeWorkingJpeg(const cv::Mat& image,
                                                            std::size_t trailer = PASS_MARK.size());

} // namespace pravik
