/*
 * Puts preparation in front of the ordinary check: the outcome of PreparePhoto decides whether the
 * original bytes, the new JPEG or neither goes to RunCheckSequence. The path overload reads the
 * file and hands its bytes to the other one.
 */
#include "check/PreparedCheck.h"

#include "check/PhotoFile.h"
#include "check/PreparePhoto.h"
#include "check/ReducedDecode.h"
#include "files/PathText.h"

namespace pravik {

CheckResult RunPreparedCheck(std::span<const unsigned char> bytes, const std::string& name,
                             const CheckOptions& options)
{
    PreparedPhoto prepared;
    try {
        prepared = PreparePhoto(bytes);
    } catch (const std::exception& error) { // cv::Exception, std::bad_alloc
        return LibraryFailure(error, bytes.size(), name);
    }
    switch (prepared.outcome) {
    case PrepareOutcome::OutOfBounds: return IntakeFailure(Verdict::PrepareSize, bytes.size(), name);
    case PrepareOutcome::Untouched:
    case PrepareOutcome::Unprepared: return RunCheckSequence(bytes, name, options);
    case PrepareOutcome::Prepared: break;
    }
    // The check must run before the move below, which takes the JPEG out of `prepared`.
    CheckResult result = RunCheckSequence(prepared.preparation.jpeg, name, options);
    result.prepared = std::move(prepared.preparation);
    return result;
}

CheckResult RunPreparedCheck(const std::filesystem::path& path, const CheckOptions& options)
{
    PhotoFile file;
    try {
        file = ReadPhotoFile(path, kMaxPrepareBytes);
    } catch (const std::exception& error) { // std::bad_alloc
        // The read threw before giving a length, so 0 is reported.
        return LibraryFailure(error, 0, PathText(path));
    }
    if (file.failure) {
        // The read allowed kMaxPrepareBytes, so a file too long here is too large even to prepare
        // and gets that verdict instead of the ordinary size one.
        CheckResult result =
            IntakeFailure(*file.failure == Verdict::Size ? Verdict::PrepareSize : *file.failure, file.length,
                          PathText(path));
        result.inUse = file.inUse;
        return result;
    }
    return RunPreparedCheck(file.bytes, PathText(path), options);
}

} // namespace pravik
