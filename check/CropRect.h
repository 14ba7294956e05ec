#pragma once

#include "check/PhotoRules.h"

#include <opencv2/core.hpp>

namespace pravik {

// The part of the photo that becomes the registration photo: a box of 2.95 face widths by 4.13
// face heights (at least the registration size) with the face centre 1.07 widths from its left and 1.5
// heights from its top, moved or cut back into the photo. Always inside the photo, not always 5:7.
cv::Rect ComputeCropRect(cv::Size photo, int X, int Y, int Wf, int Hf);

} // namespace pravik
