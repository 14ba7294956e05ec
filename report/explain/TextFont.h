#pragma once

#include <opencv2/core.hpp>

#include <memory>
#include <string>

namespace pravik {

// A font that draws any UTF-8 text, Chinese included.
class TextFont {
public:
    virtual ~TextFont() = default;
    virtual void Draw(cv::Mat& canvas, const std::string& text, cv::Point topLeft, int height,
                      const cv::Scalar& colour) = 0;
    virtual int Width(const std::string& text, int height) = 0;
};

// The system's Chinese font; null where there is none, or where the build has no font engine
// (the browser's, which ships no font).
std::unique_ptr<TextFont> LoadChineseFont();

} // namespace pravik
