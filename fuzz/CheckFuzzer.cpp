// Any bytes, opened as a photo file, go through the whole check with the installed cascade and
// must end in one of its verdicts, with the message and the working JPEG that verdict implies.
#include "check/CheckSequence.h"
#include "check/FaceDetection.h"
#include "check/PhotoRules.h"
#include "files/ExportLayout.h"
#include "files/ProgramDirectory.h"
#include "fuzz/DecodeInvariants.h"
#include "fuzz/FuzzScratch.h"
#include "fuzz/Invariant.h"

#include <cstdint>
#include <filesystem>

namespace {

using namespace pravik;
using fuzz::Require;

} // namespace

// Each input is written to a scratch file and checked through its path. The result is then held
// against the input's own bytes, whose headers are read separately from the check.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Static, so that the cascade is loaded once and serves every later input of the process.
    static const std::filesystem::path cascadePath = GetProgramDirectory() + kCascadeFileName;
    static const auto cascade = LoadCascade(cascadePath);
    Require(cascade != nullptr, "the installed cascade loads");
    static const std::filesystem::path photo = fuzz::ScratchDir() / "photo.jpg";

    std::span<const unsigned char> bytes(data, size);
    // Taken from the bytes alone, so that what is expected of the photo does not depend on what
    // the check reports.
    const fuzz::DeclaredInput declared = fuzz::ReadDeclared(bytes);

    fuzz::WriteInput(photo, bytes);
    CheckResult result = RunCheckSequence(photo, {cascadePath, cascade.get()});

    Require(VerdictName(result.verdict) != "unknown", "the check ends in a known verdict");
    Require(result.bytes == size, "the check measures the whole file");
    bool accepted = IsAccepted(result.verdict);
    Require(accepted == (result.message.box == MessageBoxKind::None),
            "only an accepted photo shows no message");
    Require(accepted == !result.workingJpeg.empty(), "an accepted photo, and only one, has a working JPEG");
    // The export appends PASS_MARK to the working JPEG, so the two together must stay below the
    // limit.
    if (accepted)
        Require(result.workingJpeg.size() + PASS_MARK.size() < kPhotoFileSizeLimit,
                "an accepted photo can be exported under the size limit");
    // The photo is also empty when the check ended before trying to load it, and then other
    // verdicts are right.
    if (result.photoLoadAttempted && result.photo.empty())
        Require(result.verdict == Verdict::Load || result.verdict == Verdict::LibraryError,
                "a photo that does not load ends the check there");
    fuzz::RequireDecodedAsDeclared(declared, result.photo);
    fuzz::RequireLoadedAsTheFile(bytes, declared, result.photo, photo);
    if (result.verdict == Verdict::Pass)
        Require(result.passedImage.cols == kRegistrationWidth
                    && result.passedImage.rows == kRegistrationHeight,
                "a passed photo is normalised to the registration size");
    return 0;
}
