#pragma once

#include <QImage>

// Each picture of the window, drawn at its final pixel size.
QImage drawBackground(); // 810 x 608, the whole client area
QImage drawOpenImage();  // 55 x 55 button images on the button face
QImage drawSaveImage();
QImage drawExitImage();
QImage drawPlaceholder();     // 160 x 210, the empty preview
QImage drawAppIcon(int size); // square, with alpha
