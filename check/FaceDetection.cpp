#include "check/FaceDetection.h"

#include "check/Rounding.h"
#include "files/LibraryFileName.h"
#include "files/NumberConversion.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <mutex>

namespace pravik {

namespace {

constexpr double kDetectorScaleStep = 1.100000023841858; // single-precision 1.1, widened
constexpr int kMinNeighbours = 3;
constexpr double kMinFaceFactor = 0.2;

// The detector ignores the biggest-object flag with these cascades and reports every face, in an
// order that varies between runs: keep the largest, ties to the topmost, then leftmost.
bool Bigger(const cv::Rect& a, const cv::Rect& b)
{
    if (a.area() != b.area())
        return a.area() > b.area();
    if (a.y != b.y)
        return a.y < b.y;
    return a.x < b.x;
}

} // namespace

cv::Size DetectionImageSize(cv::Size photo, double scale)
{
    return {RoundHalfEven(photo.width / scale), RoundHalfEven(photo.height / scale)};
}

int MinimumFaceSide(int detectionWidth)
{
    return static_cast<int>(detectionWidth * kMinFaceFactor); // truncated, not rounded
}

std::unique_ptr<cv::CascadeClassifier> LoadCascade(const std::filesystem::path& path)
{
    // A load turns the file's numbers from text and back three times (its format is converted).
    // Where the runtime does that under one lock, loads side by side take twice as long as one after
    // the other (eight workers starting under wine).
    static std::mutex oneAtATime;
    std::unique_lock lock(oneAtATime, std::defer_lock);
    if (!ConvertsNumbersInParallel())
        lock.lock();
    auto cascade = std::make_unique<cv::CascadeClassifier>();
    try {
        // Throws on a damaged or foreign XML file, returns false on a missing one.
        if (!cascade->load(LibraryFileName(path)) || cascade->empty())
            return nullptr;
    } catch (const cv::Exception&) {
        return nullptr;
    }
    return cascade;
}

std::vector<cv::Rect> FindFaces(const cv::Mat& photo, cv::CascadeClassifier& cascade, double scale)
{
    cv::Mat grey;
    if (photo.channels() == 1)
        grey = photo;
    else
        cv::cvtColor(photo, grey, cv::COLOR_BGR2GRAY);
    cv::Mat detection;
    cv::resize(grey, detection, DetectionImageSize(photo.size(), scale), 0, 0, cv::INTER_LINEAR);
    cv::equalizeHist(detection, detection);

    const int minFace = MinimumFaceSide(detection.cols);
    std::vector<cv::Rect> found;
    cascade.detectMultiScale(detection, found, kDetectorScaleStep, kMinNeighbours,
                             cv::CASCADE_FIND_BIGGEST_OBJECT, cv::Size(minFace, minFace), cv::Size());
    return found;
}

std::optional<cv::Rect> DetectFace(const cv::Mat& photo, cv::CascadeClassifier& cascade, double scale)
{
    const std::vector<cv::Rect> found = FindFaces(photo, cascade, scale);
    if (found.empty())
        return std::nullopt;
    return *std::min_element(found.begin(), found.end(), Bigger);
}

} // namespace pravik
