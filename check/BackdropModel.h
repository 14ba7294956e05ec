#pragma once

#include <opencv2/core.hpp>

#include <optional>

namespace pravik {

// A backdrop's colour over the whole photo: a quadratic surface per channel fitted to the pixels of
// `samples` (8-bit mask), refitted once without the samples far off the first fit, so that a stray
// hair or a speck does not bend it. Float BGR, the photo's size; empty when too few samples.
cv::Mat FitSmoothBackdrop(const cv::Mat& photo, const cv::Mat& samples);

// Distance of each pixel's colour from the field's, in 8-bit levels (float, one channel).
cv::Mat ColourDistance(const cv::Mat& photo, const cv::Mat& field);

// Follows uneven light that the smooth surface misses: the photo's difference from the field over
// the `backdrop` pixels, spread by a Gaussian of `sigma` and added where backdrop pixels are near.
void CorrectLocally(cv::Mat& field, const cv::Mat& photo, const cv::Mat& backdrop, double sigma);

} // namespace pravik
