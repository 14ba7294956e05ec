/*
 * Takes a photo through check, optional mending and export, and turns each outcome into a step the
 * window can show. Check and UseMended both end in Finish, which writes a passing JPEG to the
 * working file and keeps the same bytes for Export. Mend relies on the photo and offer left by
 * Check, and UseMended on the bytes left by Mend, so the calls must come in that order. A pass
 * raises the global g_bUnsavedPassed and a saved export lowers it.
 */
#include "workflow/PhotoWorkflow.h"

#include "check/FrameFace.h"
#include "check/MendedCheck.h"
#include "check/RejectionDetails.h"
#include "files/AtomicFile.h"
#include "files/PathText.h"
#include "files/ProgramDirectory.h"
#include "workflow/UnsavedPassed.h"
#include "workflow/WorkingFileFailure.h"

namespace pravik {

// m_workingFile is initialised from the two members before it, so their declaration order in the
// class must stay.
PhotoWorkflow::PhotoWorkflow(std::string programDirectory, const std::filesystem::path& stateFolder)
    : m_programDirectory(std::move(programDirectory)),
      m_stateFolder(stateFolder),
      m_workingFile(ChooseWorkingFile(m_programDirectory, m_stateFolder))
{
}

namespace {

// Whitening for the background rule, a closer frame for a face too small.
MendOptions OfferFor(const CheckResult& result)
{
    MendOptions offer;
    offer.whiten = result.verdict == Verdict::Background && WhiteningAvailable();
    // Framing is offered only when a frame can be found; testing result.face first guards the
    // dereference after it.
    offer.frame = (result.verdict == Verdict::FaceWidth || result.verdict == Verdict::FaceHeight)
                  && result.face && FrameForFace(result.photo.size(), *result.face).has_value();
    return offer;
}

} // namespace

std::string MendQuestion(const MendOptions& offer)
{
    // Whitening takes precedence, and an offer without it gets the cropping question.
    if (offer.whiten)
        return "可以尝试把照片的背景换成白色（不改变人像），是否尝试？";
    return "可以尝试自动裁剪照片，使脸部比例符合要求，是否尝试？";
}

CheckOptions PhotoWorkflow::Options() const
{
    return {.cascadePath = PathFromText(m_programDirectory + kCascadeFileName)};
}

CheckStep PhotoWorkflow::Check(const std::filesystem::path& photo)
{
    // The save button is off from here until a pass.
    m_passedJpeg.clear();
    // A photo mended after an earlier check must not be used for this one.
    m_mendedJpeg.clear();
    m_workingFile = ChooseWorkingFile(m_programDirectory, m_stateFolder);
    CheckResult result = RunCheckSequence(photo, Options());
    m_checkedPhoto = photo;
    // Taken before Finish, because the result is moved into it.
    m_offer = OfferFor(result);
    CheckStep step = Finish(std::move(result));
    step.offer = m_offer;
    return step;
}

MendStep PhotoWorkflow::Mend()
{
    CheckResult result = RunMendedCheck(m_checkedPhoto, Options(), m_offer);
    MendStep step;
    if (result.mending && result.mending->Used()) {
        step.before = result.mending->before;
        step.after = result.mending->after;
        m_mendedJpeg = std::move(result.mending->jpeg);
    } else if (result.mending && result.mending->whitenRefused) {
        const WhitenRefusal& refused = *result.mending->whitenRefused;
        step.refusal = WindowMessage{MessageBoxKind::Application, WhitenRefusalMessage(refused.reason),
                                     WhitenRefusalDetails(refused)};
    } else {
        step.refusal = WindowMessage{MessageBoxKind::Application, "无法自动裁剪这张照片，请重新拍摄。", {}};
    }
    return step;
}

CheckStep PhotoWorkflow::UseMended()
{
    m_passedJpeg.clear();
    m_workingFile = ChooseWorkingFile(m_programDirectory, m_stateFolder);
    // The mended bytes face the whole check sequence again. This step's offer keeps its default,
    // so a rejection here does not carry the earlier offer along.
    CheckStep step = Finish(RunCheckSequence(m_mendedJpeg, PathText(m_checkedPhoto), Options()));
    m_mendedJpeg.clear();
    return step;
}

CheckStep PhotoWorkflow::Finish(CheckResult result)
{
    CheckStep step;
    if (result.photoLoadAttempted)
        step.photo = result.photo;
    if (!IsAccepted(result.verdict)) {
        step.message = WindowMessage{result.message.box, result.message.text, RejectionDetails(result)};
        return step;
    }
    // A failure to make the folder shows in the write.
    PrepareWorkingFolder(m_workingFile);
    const WriteOutcome written =
        WriteFileAtomically(m_workingFile.path, {result.workingJpeg}, m_workingFile.FileMode());
    if (!written.ok) {
        const UserMessage refusal = MessageFor(Verdict::WorkingFile);
        step.message = WindowMessage{refusal.box, refusal.text,
                                     WorkingFileFailureDetails(m_workingFile.path, written.error)};
        return step;
    }
    // Set only once the write has succeeded: both callers cleared it beforehand, so after a
    // rejection or a failed write CanExport() stays false.
    m_passedJpeg = std::move(result.workingJpeg);
    g_bUnsavedPassed = true;
    step.preview = result.passedImage;
    return step;
}

ExportStep PhotoWorkflow::Export(const std::filesystem::path& target, const FileWriter& write)
{
    ExportOutcome outcome = ExportPhoto(m_workingFile.path, target, m_passedJpeg, write);
    const bool saved = outcome.status == ExportStatus::Saved;
    // Only a failing disk gets the file error report, which names the file.
    const MessageBoxKind box =
        outcome.status == ExportStatus::WriteFailed ? MessageBoxKind::FileError : MessageBoxKind::Application;
    // Any other outcome keeps the bytes and the flag, so the export can be tried again with
    // another target.
    if (saved) {
        m_passedJpeg.clear();
        g_bUnsavedPassed = false;
    }
    return {saved, {box, std::move(outcome.message), {}}};
}

bool PhotoWorkflow::HasUnexportedPass() const
{
    // Can be true while CanExport() is false: if one photo passes and the next is rejected, Check
    // has emptied m_passedJpeg but left the flag set.
    return g_bUnsavedPassed;
}

} // namespace pravik
