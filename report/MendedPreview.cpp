/*
 * Turns the mended photo into PNG bytes for viewing, scaled down when its longer side passes the
 * limit and never enlarged.
 */
#include "report/MendedPreview.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace pravik {

std::vector<unsigned char> MendedPreviewPng(const CheckResult& result)
{
    if (!result.mending || !result.mending->Used() || result.mending->after.empty())
        return {};
    const cv::Mat& after = result.mending->after;
    cv::Mat shown = after;
    const int side = std::max(after.cols, after.rows);
    if (side > kMendedPreviewMaxSide) {
        // A 4000 × 3000 photo gets 0.32 and is shown at 1280 × 960.
        const double scale = static_cast<double>(kMendedPreviewMaxSide) / side;
        cv::resize(after, shown, cv::Size(), scale, scale, cv::INTER_AREA);
    }
    std::vector<unsigned char> png;
    cv::imencode(".png", shown, png);
    return png;
}

} // namespace pravik
