/*
 * Runs a first check on the photo and, when mending was asked for and the verdict is a background
 * or face size failure, mends the picture and checks it a second time. The pixels go from the full
 * decode through the Mender, which cuts and then whitens, to FitJpeg, whose bytes RunCheckSequence
 * judges like a fresh photo. That second result replaces the first, even when it is a rejection
 * too. When no step changes the picture, or no JPEG fits, the first verdict stands.
 */
#include "check/MendedCheck.h"

#include "check/FaceDetection.h"
#include "check/FaceRules.h"
#include "check/FitJpeg.h"
#include "check/FrameFace.h"
#include "check/MeasureBackground.h"
#include "check/PhotoFile.h"
#include "check/PhotoRules.h"
#include "check/PreparedCheck.h"
#include "check/ReducedDecode.h"
#include "files/PathText.h"

#include <opencv2/imgproc.hpp>

#include <climits>
#include <memory>

namespace pravik {

namespace {

// Any other verdict, a photo without a face included, ends with the first check's result.
bool Mendable(Verdict verdict)
{
    return verdict == Verdict::Background || verdict == Verdict::FaceWidth || verdict == Verdict::FaceHeight;
}

// The photo as decoded at full size (as far as the decode bounds let a photo to be prepared go).
cv::Mat FullPhoto(std::span<const unsigned char> bytes, const CheckResult& checked)
{
    // After preparing, the checked picture is the shrunk JPEG, so the original bytes are decoded
    // again; otherwise the check's own decode serves.
    if (!checked.prepared)
        return checked.photo;
    // No side reaches INT_MAX, so the search for a scale stops at the first one within the pixel
    // bound: full size if that fits, else 1/2, 1/4 or 1/8.
    ReducedPhoto decoded = DecodeReduced(bytes, INT_MAX);
    if (decoded.status != ReducedDecodeStatus::Decoded)
        return {};
    // The reduced decode keeps a grey photo at one channel, while the photo in a check result has
    // three.
    if (decoded.image.channels() == 1)
        cv::cvtColor(decoded.image, decoded.image, cv::COLOR_GRAY2BGR);
    return decoded.image;
}

class Mender {
public:
    Mender(const CheckOptions& options, const MendOptions& mend) : m_options(options), m_mend(mend) { }

    // Frames and whitens `photo` as asked; false when no step changed it.
    bool Mend(const cv::Mat& photo, Mending& mending)
    {
        // Both steps look for the face with the cascade, so without one nothing is mended.
        cv::CascadeClassifier* cascade = Cascade();
        if (!cascade)
            return false;
        cv::Mat image = photo;
        if (m_mend.frame) {
            FaceOutcome faces = CheckFaceRules(image, *cascade);
            if (faces.face)
                if (auto frame = FrameForFace(image.size(), *faces.face)) {
                    // The clone gives the cut its own pixels, apart from the photo kept as the
                    // state before mending.
                    image = image(*frame).clone();
                    mending.framed = frame;
                }
        }
        // Measured after the cut, since a closer frame changes the background's share; at exactly
        // 20 percent nothing is whitened.
        if (m_mend.whiten && MeasureBackground(image) < kMinBackgroundPercent) {
            WhitenOutcome outcome = WhitenBackdrop(image, *cascade);
            if (outcome.whitened) {
                image = outcome.whitened->image;
                mending.backdrop = outcome.whitened->backdrop;
                mending.changedShare = outcome.whitened->changedShare;
            } else {
                mending.whitenRefused = outcome.refused;
            }
        }
        // A refused whitening alone does not count as used, but its reason stays in `mending` for
        // the caller.
        if (!mending.Used())
            return false;
        mending.before = photo;
        mending.after = image;
        return true;
    }

private:
    cv::CascadeClassifier* Cascade()
    {
        if (m_options.preloadedCascade)
            return m_options.preloadedCascade;
        // Loaded into the member so that the returned pointer lives as long as the Mender; a
        // preloaded cascade is only borrowed.
        m_loaded = LoadCascade(m_options.cascadePath);
        return m_loaded.get();
    }

    const CheckOptions& m_options;
    const MendOptions& m_mend;
    std::unique_ptr<cv::CascadeClassifier> m_loaded;
};

CheckResult MendAndCheck(std::span<const unsigned char> bytes, const std::string& name,
                         const CheckOptions& options, const MendOptions& mend, CheckResult checked)
{
    cv::Mat photo = FullPhoto(bytes, checked);
    if (photo.empty())
        return checked;
    Mending mending;
    if (!Mender(options, mend).Mend(photo, mending)) {
        checked.mending = std::move(mending);
        return checked;
    }
    // Without preparing, the mended photo keeps its pixels and only the quality may give.
    const cv::Size minSize = mend.prepare ? cv::Size(kMinPhotoWidth, kMinPhotoHeight) : mending.after.size();
    auto fitted = FitJpeg(mending.after, kPhotoFileSizeLimit - 1, minSize);
    if (!fitted)
        return checked;
    CheckResult result = RunCheckSequence(fitted->bytes, name, options);
    // These bytes are copied here because the move into `mending.jpeg` below empties them.
    if (checked.prepared)
        result.prepared = Preparation{checked.prepared->originalBytes, checked.prepared->originalSize,
                                      fitted->bytes, fitted->size, fitted->quality};
    mending.jpeg = std::move(fitted->bytes);
    result.mending = std::move(mending);
    return result;
}

CheckResult CheckMended(std::span<const unsigned char> bytes, const std::string& name,
                        const CheckOptions& options, const MendOptions& mend, CheckResult checked)
{
    try {
        return MendAndCheck(bytes, name, options, mend, std::move(checked));
    } catch (const std::exception& error) { // cv::Exception, std::bad_alloc
        // An exception while mending replaces the first verdict with a library failure.
        return LibraryFailure(error, bytes.size(), name);
    }
}

bool Asked(const MendOptions& mend)
{
    return mend.frame || mend.whiten;
}

} // namespace

CheckResult RunMendedCheck(std::span<const unsigned char> bytes, const std::string& name,
                           const CheckOptions& options, const MendOptions& mend)
{
    CheckResult checked =
        mend.prepare ? RunPreparedCheck(bytes, name, options) : RunCheckSequence(bytes, name, options);
    if (!Asked(mend) || !Mendable(checked.verdict))
        return checked;
    return CheckMended(bytes, name, options, mend, std::move(checked));
}

CheckResult RunMendedCheck(const std::filesystem::path& path, const CheckOptions& options,
                           const MendOptions& mend)
{
    CheckResult checked = mend.prepare ? RunPreparedCheck(path, options) : RunCheckSequence(path, options);
    if (!Asked(mend) || !Mendable(checked.verdict))
        return checked;
    PhotoFile file;
    try {
        // The first check took only the path, so the bytes are read again here; if that fails, the
        // first verdict stands.
        file = ReadPhotoFile(path, kMaxPrepareBytes);
    } catch (const std::exception&) { // std::bad_alloc
        return checked;
    }
    if (file.failure)
        return checked;
    return CheckMended(file.bytes, PathText(path), options, mend, std::move(checked));
}

} // namespace pravik
