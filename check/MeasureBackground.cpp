/*
 * Measures how much of a photo's upper part is white background reachable from its sides. Each row
 * of a half-size HSV copy is scanned from both edges towards the middle, and the counted pixels
 * are summed into a percentage.
 */
#include "check/MeasureBackground.h"

#include "check/PhotoRules.h"
#include "check/Rounding.h"

#include <opencv2/imgproc.hpp>

namespace pravik {

namespace {

constexpr int kMissLimit = 5;
constexpr unsigned char kMaxHue = 180;

// OpenCV's 8-bit hue stays below 180, so saturation and value decide.
bool IsBackground(const cv::Vec3b& hsv)
{
    return hsv[0] <= kMaxHue && hsv[1] <= kMaxWhiteSaturation && hsv[2] >= kMinWhiteValue;
}

// One scan of one row, from `first` towards `last` inclusive.
double ScanRow(const cv::Vec3b* row, unsigned char* visits, int first, int last)
{
    const int step = first <= last ? 1 : -1;
    double count = 0.0;
    int misses = 0;
    // Stepping to one past `last` serves both directions. Misses add up over the scan and are not
    // reset by background between them, and the fifth is marked in the map before the scan stops.
    for (int c = first; c != last + step; c += step) {
        bool background = IsBackground(row[c]);
        if (visits)
            visits[c] = background ? kBackground : kMiss;
        if (background) {
            count += 1.0;
        } else if (++misses == kMissLimit) {
            break;
        }
    }
    return count;
}

} // namespace

double MeasureBackground(const cv::Mat& photo, cv::Mat* visits)
{
    const int halfWidth = RoundHalfEven(photo.cols * 0.5);
    const int halfHeight = RoundHalfEven(photo.rows * 0.5);
    cv::Mat half;
    cv::resize(photo, half, cv::Size(halfWidth, halfHeight), 0, 0, cv::INTER_LINEAR);
    cv::Mat hsv;
    cv::cvtColor(half, hsv, cv::COLOR_BGR2HSV);

    const int rows = RoundHalfEven(halfHeight * 0.75);
    const int split = halfWidth / 2;
    if (visits)
        *visits = cv::Mat::zeros(halfHeight, halfWidth, CV_8UC1);

    double count = 0.0;
    for (int r = 0; r < rows; ++r) {
        const auto* row = hsv.ptr<cv::Vec3b>(r);
        unsigned char* visitRow = visits ? visits->ptr<unsigned char>(r) : nullptr;
        // The halves do not overlap, so no pixel counts twice; with an odd width the right scan
        // takes the middle column: for 5 columns, 0 to 1 and 4 to 2.
        count += ScanRow(row, visitRow, 0, split - 1);
        count += ScanRow(row, visitRow, halfWidth - 1, split);
    }
    // Pixels never reached stay in the divisor: 30 counted from the left and 20 from the right in
    // every row of 100 give 50 percent.
    return count * 100.0 / static_cast<double>(rows * halfWidth);
}

} // namespace pravik
