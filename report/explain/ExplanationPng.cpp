/*
 * Repeats the background scan for its map when the result holds a background share; otherwise the
 * map stays empty, and the drawing leaves the scan out.
 */
#include "report/explain/ExplanationPng.h"

#include "check/MeasureBackground.h"
#include "report/explain/ExplanationImage.h"

#include <opencv2/imgcodecs.hpp>

namespace pravik {

std::vector<unsigned char> ExplanationPng(const CheckResult& result, const std::string& fileName)
{
    cv::Mat visits;
    if (result.backgroundShare)
        MeasureBackground(result.photo, &visits);
    std::vector<unsigned char> png;
    cv::imencode(".png", DrawExplanation(result, visits, fileName), png);
    return png;
}

} // namespace pravik
