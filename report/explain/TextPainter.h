#pragma once

#include "report/explain/TextFont.h"

#include <opencv2/core.hpp>

#include <memory>
#include <string>

namespace pravik {

// Draws UTF-8 text on explanation images. Chinese needs the system's Chinese font; without it,
// only ASCII is drawn, in OpenCV's own stroke font.
class TextPainter {
public:
    struct Return {
        void operator()(TextPainter* painter) const;
    };
    using Lease = std::unique_ptr<TextPainter, Return>;

    // Font engines are not safe to share, so each drawing borrows a painter of its own, which
    // goes back to a pool for the next one. The pool lives as long as the process: a painter is
    // never destroyed as a thread ends or the program exits, where the runtime may have gone.
    static Lease Borrow();

    bool DrawsChinese() const { return m_font != nullptr; }
    // Draws `text` `height` pixels tall with its top-left corner at `topLeft`; returns its width.
    // Text the painter cannot draw is skipped and measures 0.
    int Draw(cv::Mat& canvas, const std::string& text, cv::Point topLeft, int height,
             const cv::Scalar& colour);
    int Width(const std::string& text, int height);

private:
    TextPainter();
    std::unique_ptr<TextFont> m_font;
};

} // namespace pravik
