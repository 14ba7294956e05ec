#pragma once

#include "check/Mending.h"
#include "check/Messages.h"
#include "check/PhotoRules.h"
#include "check/Preparation.h"
#include "check/Verdict.h"
#include "files/MarkSigner.h"

#include <opencv2/core.hpp>
#include <opencv2/objdetect.hpp>

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pravik {

// What a photo that carries the pass mark gets: accepted without the rules, as the window does,
// or every rule, for callers that cannot trust eight bytes anyone can append.
enum class MarkedPhotos { Accept, Recheck };

struct CheckOptions {
    // Loaded afresh for each check that reaches the face step, unless a cascade is preloaded.
    std::filesystem::path cascadePath;
    cv::CascadeClassifier* preloadedCascade = nullptr;
    MarkedPhotos marked = MarkedPhotos::Accept;
    // A site's keys: a marked photo whose tag they verify is accepted whatever `marked` says, and
    // an accepted photo's JPEG leaves room for the tag they give it.
    const MarkSigner* markKeys = nullptr;
};

// Everything a caller needs to show what the check decided; optional fields are set as far as
// the check got.
struct CheckResult {
    Verdict verdict = Verdict::Open;
    UserMessage message;
    std::size_t bytes = 0;
    bool inUse = false;              // Open: another program holds the file open
    bool markRechecked = false;      // carried the pass mark and went through every rule all the same
    bool markVerified = false;       // carried the pass mark with a tag of the site's keys
    bool photoLoadAttempted = false; // the photo of an earlier check is then replaced by `photo`
    cv::Mat photo;                   // as loaded, 3 channels; empty when it did not load
    int decodedChannels = 0;
    std::optional<double> backgroundShare;
    std::optional<int> faceCount;
    std::optional<cv::Rect> face;
    std::optional<cv::Rect> crop;
    cv::Mat passedImage;                    // what the preview shows and the working file holds
    std::vector<unsigned char> workingJpeg; // the encoded passed image, for the working file
    std::vector<unsigned char> markTag;     // with the site's keys: what its export carries before the mark
    std::optional<Preparation> prepared;    // the photo checked was prepared from the file
    std::optional<Mending> mending; // the mending steps asked for, when the photo's verdict let them run
    std::string libraryError;       // LibraryError: what the library said, for the log and the details
};

// Runs the rules on one photo file in their order; the first that fails decides. An accepted
// photo is encoded as the working file's JPEG, which the caller stores where it keeps one. No
// exception leaves it.
CheckResult RunCheckSequence(const std::filesystem::path& path, const CheckOptions& options);

// The same over a photo already in memory; `name` stands for the file in messages that name it.
CheckResult RunCheckSequence(std::span<const unsigned char> bytes, const std::string& name,
                             const CheckOptions& options);

// The result for a photo refused before its bytes were read (Open, Size or Read), `length` as
// measured.
CheckResult IntakeFailure(Verdict verdict, std::size_t length, const std::string& name);

// The result for a check that a library's exception ended (OpenCV's, or memory exhausted).
CheckResult LibraryFailure(const std::exception& error, std::size_t length, const std::string& name);

} // namespace pravik
