/*
 * Takes a photo's bytes through the rules one after another and stops at the first that settles
 * the verdict. A short-lived object holds the result and fills it in as each step finishes, so a
 * refusal still carries what was measured before it. Acceptance, by pass mark or by the rules,
 * ends in one shared step that encodes the working JPEG and can still turn the verdict into a
 * refusal. Exceptions become a verdict too, and the message is chosen last, from whichever verdict
 * stands. The path overload reads the file and hands its bytes to the in-memory one.
 */
#include "check/CheckSequence.h"

#include "check/FaceDetection.h"
#include "check/FaceRules.h"
#include "check/JpegSignature.h"
#include "check/MeasureBackground.h"
#include "check/NormalisePortrait.h"
#include "check/PhotoDecoder.h"
#include "check/PhotoFile.h"
#include "check/WorkingJpeg.h"
#include "files/ExportLayout.h"
#include "files/PathText.h"

#include <cctype>

namespace pravik {

namespace {

// The cast matters because std::isspace is undefined for negative char values. Text of nothing but
// white space comes back empty.
std::string LibraryErrorText(const std::exception& error)
{
    std::string text = error.what();
    // OpenCV ends its text with a line break.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    return text;
}

class Sequence {
public:
    Sequence(std::span<const unsigned char> bytes, const std::string& name, const CheckOptions& options)
        : m_bytes(bytes), m_name(name), m_options(options)
    {
    }

    CheckResult Run()
    {
        // What Check stored before throwing stays in the result; only the verdict and the error
        // text are replaced.
        try {
            Check();
        } catch (const std::exception& error) { // cv::Exception, std::bad_alloc
            m_result.verdict = Verdict::LibraryError;
            m_result.libraryError = LibraryErrorText(error);
        }
        m_result.message = MessageFor(m_result.verdict, m_name);
        // Moves the result out, so an object serves for one run.
        return std::move(m_result);
    }

private:
    void Check()
    {
        m_result.bytes = m_bytes.size();
        if (m_bytes.size() >= kPhotoFileSizeLimit)
            return End(Verdict::Size);
        if (m_bytes.size() < PASS_MARK.size())
            return End(Verdict::Seek); // the trailer would start before the file

        // Set before decoding, so that it holds even when the decoder throws.
        m_result.photoLoadAttempted = true;
        DecodedPhoto decoded = DecodePhoto(m_bytes);
        if (decoded.image.empty())
            return End(Verdict::Load);
        m_result.photo = decoded.image;
        m_result.decodedChannels = decoded.decodedChannels;

        // Stands before the signature, size, background and face rules, since an accepted mark
        // skips them all.
        if (EndsWithPassMark(m_bytes)) {
            m_result.markVerified = m_options.markKeys && m_options.markKeys->Verifies(m_bytes);
            if (m_result.markVerified || m_options.marked == MarkedPhotos::Accept)
                return Accept(Verdict::PassMark, m_result.photo);
            m_result.markRechecked = true;
        }
        if (!HasJpegSignature(m_bytes))
            return End(Verdict::Signature);
        const cv::Mat& photo = m_result.photo;
        if (photo.cols < kMinPhotoWidth || photo.rows < kMinPhotoHeight)
            return End(Verdict::MinSize);

        // Stored before the comparison so that a refusal can show it; a share exactly at the
        // minimum passes.
        m_result.backgroundShare = MeasureBackground(photo);
        if (*m_result.backgroundShare < kMinBackgroundPercent)
            return End(Verdict::Background);

        // Owns a cascade loaded for this check and must outlive the raw pointer, which may instead
        // borrow the caller's.
        std::unique_ptr<cv::CascadeClassifier> loaded;
        cv::CascadeClassifier* cascade = m_options.preloadedCascade;
        if (!cascade) {
            loaded = LoadCascade(m_options.cascadePath);
            cascade = loaded.get();
        }
        if (!cascade)
            return End(Verdict::Cascade);
        FaceOutcome faces = CheckFaceRules(photo, *cascade);
        m_result.faceCount = faces.count;
        m_result.face = faces.face;
        if (faces.verdict != Verdict::Pass)
            return End(faces.verdict);

        // Dereferencing the face relies on a Pass verdict coming with one.
        NormalisedPortrait portrait = NormalisePortrait(photo, *faces.face);
        m_result.crop = portrait.crop;
        Accept(Verdict::Pass, portrait.image);
    }

    void Accept(Verdict verdict, const cv::Mat& image)
    {
        m_result.passedImage = image;
        const MarkSigner* keys = m_options.markKeys;
        // The encoder is told how many bytes will follow the JPEG: the mark, plus the tag when
        // there are keys.
        auto jpeg = EncodeWorkingJpeg(image, PASS_MARK.size() + (keys ? kMarkTagBytes : 0));
        if (!jpeg)
            return End(Verdict::ExportSize);
        m_result.workingJpeg = std::move(*jpeg);
        // The tag covers the JPEG exactly as stored, without the mark.
        if (keys)
            m_result.markTag = keys->Tag(m_result.workingJpeg);
        End(verdict);
    }

    // Only records the verdict, so callers must return; a later call would overwrite it.
    void End(Verdict verdict) { m_result.verdict = verdict; }

    // The bytes, name and options are borrowed and must outlive the run.
    std::span<const unsigned char> m_bytes;
    const std::string& m_name;
    const CheckOptions& m_options;
    CheckResult m_result;
};

} // namespace

CheckResult RunCheckSequence(std::span<const unsigned char> bytes, const std::string& name,
                             const CheckOptions& options)
{
    return Sequence(bytes, name, options).Run();
}

CheckResult RunCheckSequence(const std::filesystem::path& path, const CheckOptions& options)
{
    PhotoFile file;
    try {
        file = ReadPhotoFile(path);
    } catch (const std::exception& error) { // std::bad_alloc
        // Length 0, as no measured length is available when reading throws.
        return LibraryFailure(error, 0, PathText(path));
    }
    if (file.failure) {
        CheckResult result = IntakeFailure(*file.failure, file.length, PathText(path));
        result.inUse = file.inUse;
        return result;
    }
    return RunCheckSequence(file.bytes, PathText(path), options);
}

CheckResult IntakeFailure(Verdict verdict, std::size_t length, const std::string& name)
{
    CheckResult result;
    result.verdict = verdict;
    result.bytes = length;
    result.message = MessageFor(verdict, name);
    return result;
}

CheckResult LibraryFailure(const std::exception& error, std::size_t length, const std::string& name)
{
    CheckResult result = IntakeFailure(Verdict::LibraryError, length, name);
    result.libraryError = LibraryErrorText(error);
    return result;
}

} // namespace pravik
