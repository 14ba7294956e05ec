#pragma once

#include "Messages.h"
#include "Verdict.h"

#include <opencv2/core.hpp>
#include <opencv2/objdetect.hpp>

#include <filesystem>
#include <optional>
#include <vector>

namespace pravik {

struct CheckOptions {
    // Loaded afresh for each check that reaches the face step, unless a cascade is preloaded.
    std::filesystem::path cascadePath;
    cv::CascadeClassifier* preloadedCascade = nullptr;
    // Where an accepted photo is stored; nothing is written when empty.
    std::optional<std::filesystem::path> workingFile;
};

// Everything a caller needs to show what the check decided; optional fields are set as far as
// the check got.
struct CheckResult {
    Verdict verdict = Verdict::Open;
    UserMessage message;
    std::size_t bytes = 0;
    bool photoLoadAttempted = false; // the photo of an earlier check is then replaced by `photo`
    cv::Mat photo;                   // as loaded, 3 channels; empty when it did not load
    int decodedChannels = 0;
    std::optional<double> backgroundShare;
    std::optional<cv::Rect> face;
    std::optional<cv::Rect> crop;
    cv::Mat passedImage;                      // what the preview shows and the working file holds
    std::vector<unsigned char> workingJpeg;   // the encoded passed image
    bool workingFileWritten = false;
};

// Runs the rules on one photo file in their order; the first that fails decides. An accepted
// photo is encoded and, when asked, written to the working file, which sets g_bUnsavedPassed.
// No exception leaves it.
CheckResult RunCheckSequence(const std::filesystem::path& path, const CheckOptions& options);

} // namespace pravik
