#include "CheckSequence.h"

#include "AtomicFile.h"
#include "ExportLayout.h"
#include "FaceDetection.h"
#include "FaceRules.h"
#include "MeasureBackground.h"
#include "NormalisePortrait.h"
#include "PhotoDecoder.h"
#include "PhotoFile.h"
#include "UnsavedPassed.h"
#include "WorkingJpeg.h"


namespace pravik {

namespace {

constexpr int kMinPhotoWidth = 190;
constexpr int kMinPhotoHeight = 254;

bool HasJpegSignature(const std::vector<unsigned char>& bytes)
{
    return bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

class Sequence {
public:
    Sequence(const std::filesystem::path& path, const CheckOptions& options)
        : m_path(path), m_options(options)
    {
    }

    CheckResult Run()
    {
        try {
            Check();
        } catch (const std::exception&) { // cv::Exception, std::bad_alloc
            m_result.verdict = Verdict::LibraryError;
        }
        m_result.message = MessageFor(m_result.verdict, m_path.string());
        return std::move(m_result);
    }

private:
    void Check()
    {
        PhotoFile file = ReadPhotoFile(m_path);
        m_result.bytes = file.length;
        if (file.failure)
            return End(*file.failure);

        m_result.photoLoadAttempted = true;
        DecodedPhoto decoded = DecodePhoto(file.bytes);
        if (decoded.image.empty())
            return End(Verdict::Load);
        m_result.photo = decoded.image;
        m_result.decodedChannels = decoded.decodedChannels;

        if (EndsWithPassMark(file.bytes))
            return Accept(Verdict::PassMark, m_result.photo);
        if (!HasJpegSignature(file.bytes))
            return End(Verdict::Signature);
        const cv::Mat& photo = m_result.photo;
        if (photo.cols < kMinPhotoWidth || photo.rows < kMinPhotoHeight)
            return End(Verdict::MinSize);

        m_result.backgroundShare = MeasureBackground(photo);
        if (*m_result.backgroundShare < kMinBackgroundShare)
            return End(Verdict::Background);

        std::unique_ptr<cv::CascadeClassifier> loaded;
        cv::CascadeClassifier* cascade = m_options.preloadedCascade;
        if (!cascade) {
            loaded = LoadCascade(m_options.cascadePath);
            cascade = loaded.get();
        }
        if (!cascade)
            return End(Verdict::Cascade);
        FaceOutcome faces = CheckFaceRules(photo, *cascade);
        m_result.face = faces.face;
        if (faces.verdict != Verdict::Pass)
            return End(faces.verdict);

        NormalisedPortrait portrait = NormalisePortrait(photo, *faces.face);
        m_result.crop = portrait.crop;
        Accept(Verdict::Pass, portrait.image);
    }

    void Accept(Verdict verdict, const cv::Mat& image)
    {
        m_result.passedImage = image;
        auto jpeg = EncodeWorkingJpeg(image);
        if (!jpeg)
            return End(Verdict::ExportSize);
        m_result.workingJpeg = std::move(*jpeg);
        if (m_options.workingFile) {
            if (!WriteFileAtomically(*m_options.workingFile, {m_result.workingJpeg}).ok)
                return End(Verdict::WorkingFile);
            m_result.workingFileWritten = true;
            g_bUnsavedPassed = true;
        }
        End(verdict);
    }

    void End(Verdict verdict) { m_result.verdict = verdict; }

    const std::filesystem::path& m_path;
    const CheckOptions& m_options;
    CheckResult m_result;
};

} // namespace

CheckResult RunCheckSequence(const std::filesystem::path& path, const CheckOptions& options)
{
    return Sequence(path, options).Run();
}

} // namespace pravik
