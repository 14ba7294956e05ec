// Any bytes, opened as a photo file, go through the whole check with the installed cascade and
// must end in one of its verdicts, with the message and the working file that verdict implies.
#include "CheckSequence.h"
#include "DecodeBounds.h"
#include "ExportLayout.h"
#include "FaceDetection.h"
#include "FuzzScratch.h"
#include "LibjpegScans.h"
#include "ProgramDirectory.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>

namespace {

using namespace pravik;

void Require(bool holds)
{
    if (!holds)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::filesystem::path cascadePath = GetProgramDirectory() + kCascadeFileName;
    static const auto cascade = LoadCascade(cascadePath);
    Require(cascade != nullptr);
    static const std::filesystem::path photo = fuzz::ScratchDir() / "photo.jpg";
    static const std::filesystem::path working = fuzz::ScratchDir() / kWorkingFileName;

    // The JPEG header reader of the decode bounds agrees with libjpeg's on what it lets through.
    std::span<const unsigned char> bytes(data, size);
    const auto declared = ReadDeclaredImage(bytes);
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF && WithinDecodeBounds(bytes)) {
        if (auto libjpeg = fuzz::ViewWithLibjpeg(bytes)) {
            Require(libjpeg->width == declared->width && libjpeg->height == declared->height);
            Require(libjpeg->scans <= declared->scans);
        }
    }

    fuzz::WriteInput(photo, bytes);
    std::filesystem::remove(working);
    CheckResult result = RunCheckSequence(photo, {cascadePath, cascade.get(), working});

    Require(VerdictName(result.verdict) != "unknown");
    Require(result.bytes == size);
    bool accepted = IsAccepted(result.verdict);
    Require(accepted == (result.message.box == MessageBoxKind::None));
    Require(accepted == result.workingFileWritten);
    Require(accepted == std::filesystem::exists(working));
    if (accepted) {
        Require(result.workingJpeg.size() + PASS_MARK.size() < kPhotoFileSizeLimit);
        Require(std::filesystem::file_size(working) == result.workingJpeg.size());
    }
    // The bounds were applied to the size that the decoder then produced (turned by EXIF or not).
    if (!result.photo.empty())
        Require(declared && result.photo.total() == declared->width * declared->height);
    if (result.verdict == Verdict::Pass)
        Require(result.passedImage.cols == 295 && result.passedImage.rows == 413);
    return 0;
}
