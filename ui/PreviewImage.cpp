/*
 * Scales a photo for the preview.
 */
#include "ui/PreviewImage.h"

#include <opencv2/imgproc.hpp>

namespace pravik {

QImage RenderPreview(const cv::Mat& bgr, QSize size)
{
    CV_Assert(bgr.type() == CV_8UC3);
    cv::Mat scaled;
    cv::resize(bgr, scaled, cv::Size(size.width(), size.height()), 0, 0, cv::INTER_LINEAR);
    // The QImage only borrows scaled's buffer, which is released on return, hence the deep copy.
    return QImage(scaled.data, scaled.cols, scaled.rows, static_cast<qsizetype>(scaled.step),
                  QImage::Format_BGR888)
        .copy();
}

} // namespace pravik
