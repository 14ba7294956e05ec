#pragma once

#include <QImage>

// Each picture of the window, drawn at its size in logical pixels times `scale` (1 or 2), with
// that device pixel ratio.
QImage drawBackground(qreal scale); // 810 x 608, the whole client area
QImage drawOpenImage(qreal scale);  // 55 x 55 button images on the button face
QImage drawSaveImage(qreal scale);
QImage drawExitImage(qreal scale);
QImage drawPlaceholder(qreal scale);            // 160 x 210, the empty preview
QImage drawAppIcon(int size);                   // square, with alpha, `size` pixels
bool writeScalableAppIcon(const QString& path); // the same drawing as SVG
