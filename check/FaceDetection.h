#pragma once

#include <opencv2/core.hpp>
#include <opencv2/objdetect.hpp>

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace pravik {

// The single-precision 1.3, widened: it shrinks the photo for detection and scales faces back.
inline constexpr double kDetectionScale = 1.2999999523162842;

// The reduced grey image the detector searches, and the smallest face side searched for in it.
cv::Size DetectionImageSize(cv::Size photo, double scale);
int MinimumFaceSide(int detectionWidth);

// Null when the file is missing, damaged or holds no cascade.
std::unique_ptr<cv::CascadeClassifier> LoadCascade(const std::filesystem::path& path);

// Every face the detector reports on the grey, equalised copy of the photo reduced by `scale`, in
// the reduced image's coordinates and the detector's order.
std::vector<cv::Rect> FindFaces(const cv::Mat& photo, cv::CascadeClassifier& cascade, double scale);

// The biggest of them: a detection gives at most one face, and the photo is judged by it.
std::optional<cv::Rect> DetectFace(const cv::Mat& photo, cv::CascadeClassifier& cascade, double scale);

} // namespace pravik
