#pragma once

#include <opencv2/core.hpp>
#include <opencv2/freetype.hpp>

#include <string>

namespace pravik {

// Draws UTF-8 text on explanation images. Chinese needs the WenQuanYi font through FreeType;
// without the font, only ASCII is drawn, in OpenCV's own stroke font.
class TextPainter {
public:
    // FreeType objects are not safe to share, so each thread gets its own painter.
    static TextPainter& ForThisThread();

    bool DrawsChinese() const { return !m_font.empty(); }
    // Draws `text` `height` pixels tall with its top-left corner at `topLeft`; returns its width.
    // Text the painter cannot draw is skipped and measures 0.
    int Draw(cv::Mat& canvas, const std::string& text, cv::Point topLeft, int height,
             const cv::Scalar& colour);
    int Width(const std::string& text, int height);

private:
    TextPainter();
    cv::Ptr<cv::freetype::FreeType2> m_font;
};

} // namespace pravik
