// Any bytes, opened as a photo file, go through the whole check with the installed cascade and
// must end in one of its verdicts, with the message and the working file that verdict implies.
#include "check/CheckSequence.h"
#include "check/DecodeBounds.h"
#include "check/FaceDetection.h"
#include "check/LibjpegReading.h"
#include "files/ExportLayout.h"
#include "files/ProgramDirectory.h"
#include "fuzz/FuzzScratch.h"
#include "fuzz/Invariant.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdint>
#include <filesystem>

namespace {

using namespace pravik;
using fuzz::Require;

bool HasJpegSignature(std::span<const unsigned char> bytes)
{
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

cv::Mat InThreeChannels(cv::Mat decoded)
{
    if (decoded.channels() == 1)
        cv::cvtColor(decoded, decoded, cv::COLOR_GRAY2BGR);
    return decoded;
}

cv::Mat LoadedFromFile(const std::filesystem::path& path)
{
    return InThreeChannels(cv::imread(path.string(), cv::IMREAD_ANYCOLOR));
}

bool Same(const cv::Mat& a, const cv::Mat& b)
{
    return a.size() == b.size() && a.type() == b.type() && (a.empty() || cv::norm(a, b, cv::NORM_INF) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::filesystem::path cascadePath = GetProgramDirectory() + kCascadeFileName;
    static const auto cascade = LoadCascade(cascadePath);
    Require(cascade != nullptr, "the installed cascade loads");
    static const std::filesystem::path photo = fuzz::ScratchDir() / "photo.jpg";
    static const std::filesystem::path working = fuzz::ScratchDir() / kWorkingFileName;

    // libjpeg's own reading of the whole file is the reference for the JPEG header reader of the
    // decode bounds, and for which JPEGs may load at all.
    std::span<const unsigned char> bytes(data, size);
    const auto declared = ReadDeclaredImage(bytes);
    const bool jpeg = HasJpegSignature(bytes);
    std::optional<LibjpegReading> libjpeg;
    if (jpeg && declared && WithinDecodeBounds(*declared)) {
        libjpeg = ReadWithLibjpeg(bytes);
        if (libjpeg) {
            Require(libjpeg->width == declared->width && libjpeg->height == declared->height,
                    "the JPEG header reader declares the size that libjpeg reads");
            Require(libjpeg->scans <= declared->scans,
                    "the JPEG header reader counts every scan libjpeg reads");
        }
    }

    fuzz::WriteInput(photo, bytes);
    std::filesystem::remove(working);
    CheckResult result = RunCheckSequence(photo, {cascadePath, cascade.get(), working});

    Require(VerdictName(result.verdict) != "unknown", "the check ends in a known verdict");
    Require(result.bytes == size, "the check measures the whole file");
    bool accepted = IsAccepted(result.verdict);
    Require(accepted == (result.message.box == MessageBoxKind::None),
            "only an accepted photo shows no message");
    Require(accepted == result.workingFileWritten, "an accepted photo, and only one, is written");
    Require(accepted == std::filesystem::exists(working), "the working file exists exactly when accepted");
    if (accepted) {
        Require(result.workingJpeg.size() + PASS_MARK.size() < kPhotoFileSizeLimit,
                "an accepted photo can be exported under the size limit");
        Require(std::filesystem::file_size(working) == result.workingJpeg.size(),
                "the working file holds the working JPEG whole");
    }
    // The bounds were applied to the size that the decoder then produced (turned by EXIF or not).
    if (!result.photo.empty())
        Require(declared && result.photo.total() == declared->width * declared->height,
                "the decoded photo has the size its header declares");
    // A JPEG loads only when its image data is complete; one that libjpeg reads to the end of its
    // bytes takes the decoder's path for a file without an end marker, and loads as loading the
    // file does. libjpeg-turbo can decode damaged data one way from one buffer and another from a
    // file: compared only where the same bytes, ended, load alike both ways.
    if (libjpeg && libjpeg->ranOutOfData)
        Require(result.photo.empty() && (!result.photoLoadAttempted || result.verdict == Verdict::Load),
                "a JPEG whose data runs out is not loaded");
    if (libjpeg && libjpeg->suppliedEnd)
        Require(declared->unterminated,
                "a JPEG that libjpeg reads to its end is taken for one without an end marker");
    if (jpeg && declared && declared->unterminated && !result.photo.empty()) {
        static const std::filesystem::path endedPath = fuzz::ScratchDir() / "ended.jpg";
        std::vector<unsigned char> ended(bytes.begin(), bytes.end());
        ended.insert(ended.end(), {0xFF, 0xD9});
        fuzz::WriteInput(endedPath, ended);
        if (Same(LoadedFromFile(endedPath), InThreeChannels(cv::imdecode(ended, cv::IMREAD_ANYCOLOR))))
            Require(Same(LoadedFromFile(photo), result.photo),
                    "a JPEG without an end marker loads as loading the file gives it, pixel for pixel");
    }
    if (result.verdict == Verdict::Pass)
        Require(result.passedImage.cols == 295 && result.passedImage.rows == 413,
                "a passed photo is normalised to 295 x 413");
    return 0;
}
