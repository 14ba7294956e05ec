/*
 * Holds the program's header reader and decoder against libjpeg and OpenCV. ReadDeclared collects
 * what the headers say, and the two functions after it judge a decoded photo by that record, so
 * the record and the photo must come from the same bytes. An empty photo means that the input was
 * not loaded, which ends most of the requirements early.
 */
#include "fuzz/DecodeInvariants.h"

#include "check/JpegSignature.h"
#include "fuzz/FuzzScratch.h"
#include "fuzz/Invariant.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <vector>

namespace pravik::fuzz {

namespace {

// Widens a grey image so that it can be compared with a loaded photo, which has three channels;
// other channel counts pass unchanged.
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

// Size and type come first because cv::norm throws when they differ. Two empty images of the same
// type count as the same.
bool Same(const cv::Mat& a, const cv::Mat& b)
{
    return a.size() == b.size() && a.type() == b.type() && (a.empty() || cv::norm(a, b, cv::NORM_INF) == 0);
}

} // namespace

DeclaredInput ReadDeclared(std::span<const unsigned char> bytes)
{
    DeclaredInput input{ReadDeclaredImage(bytes), std::nullopt};
    const auto& declared = input.declared;
    // Without a libjpeg reading, the later requirements that rest on one are skipped.
    if (!HasJpegSignature(bytes) || !declared || !WithinDecodeBounds(*declared))
        return input;
    input.libjpeg = ReadWithLibjpeg(bytes);
    if (const auto& libjpeg = input.libjpeg) {
        Require(libjpeg->width == declared->width && libjpeg->height == declared->height,
                "the JPEG header reader declares the size that libjpeg reads");
        // The header reader may count too many scans but not too few, or an image could cost more
        // to decode than it declared.
        Require(libjpeg->scans <= declared->scans, "the JPEG header reader counts every scan libjpeg reads");
        if (libjpeg->suppliedEnd)
            Require(declared->unterminated,
                    "a JPEG that libjpeg reads to its end is taken for one without an end marker");
    }
    return input;
}

void RequireDecodedAsDeclared(const DeclaredInput& input, const cv::Mat& photo)
{
    if (input.libjpeg && input.libjpeg->ranOutOfData)
        Require(photo.empty(), "a JPEG whose data runs out is not loaded");
    if (photo.empty())
        return;
    const auto& declared = input.declared;
    Require(declared && WithinDecodeBounds(*declared), "only an image declared within the bounds is decoded");
    // The bounds were applied to the size that the decoder then produced (turned by EXIF or not).
    Require(photo.total() == declared->width * declared->height,
            "the decoded photo has the size its header declares");
    Require(photo.type() == CV_8UC3, "a decoded photo has 8 bits in each of three channels");
}

void RequireLoadedAsTheFile(std::span<const unsigned char> bytes, const DeclaredInput& input,
                            const cv::Mat& photo, const std::filesystem::path& path)
{
    if (!HasJpegSignature(bytes) || !input.declared || !input.declared->unterminated || photo.empty())
        return;
    // Where the entropy decoder met damaged data, what it makes of the rest depends on how much
    // of the input its source holds at that moment: a file's last read differs from a buffer's.
    if (!input.libjpeg || input.libjpeg->damaged)
        return;
    static const std::filesystem::path endedPath = ScratchDir() / "ended.jpg";
    std::vector<unsigned char> ended(bytes.begin(), bytes.end());
    // FF D9 is the JPEG end-of-image marker, the only difference between this copy and the input.
    ended.insert(ended.end(), {0xFF, 0xD9});
    WriteInput(endedPath, ended);
    // The ended copy is the control: if file and buffer already decode it differently, a
    // difference in the input could not be put down to the absent marker.
    if (Same(LoadedFromFile(endedPath), InThreeChannels(cv::imdecode(ended, cv::IMREAD_ANYCOLOR))))
        Require(Same(LoadedFromFile(path), photo),
                "a JPEG without an end marker loads as loading the file gives it, pixel for pixel");
}

} // namespace pravik::fuzz
