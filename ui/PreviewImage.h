#pragma once

#include <opencv2/core.hpp>

#include <QImage>
#include <QSize>

namespace pravik {

// A BGR photo scaled bilinearly to `size`, each axis on its own; the bytes go over unchanged.
QImage RenderPreview(const cv::Mat& bgr, QSize size);

} // namespace pravik
