#include "workflow/PhotoWorkflow.h"

#include "check/CheckSequence.h"
#include "check/RejectionDetails.h"
#include "files/AtomicFile.h"
#include "files/PathText.h"
#include "files/ProgramDirectory.h"
#include "workflow/UnsavedPassed.h"
#include "workflow/WorkingFileFailure.h"

namespace pravik {

PhotoWorkflow::PhotoWorkflow(std::string programDirectory, const std::filesystem::path& stateFolder)
    : m_programDirectory(std::move(programDirectory)),
      m_stateFolder(stateFolder),
      m_workingFile(ChooseWorkingFile(m_programDirectory, m_stateFolder))
{
}

CheckStep PhotoWorkflow::Check(const std::filesystem::path& photo)
{
    // The save button is off from here until a pass.
    m_passedJpeg.clear();
    m_workingFile = ChooseWorkingFile(m_programDirectory, m_stateFolder);
    CheckResult result =
        RunCheckSequence(photo, {.cascadePath = PathFromText(m_programDirectory + kCascadeFileName)});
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
    if (saved) {
        m_passedJpeg.clear();
        g_bUnsavedPassed = false;
    }
    return {saved, {box, std::move(outcome.message), {}}};
}

bool PhotoWorkflow::HasUnexportedPass() const
{
    return g_bUnsavedPassed;
}

} // namespace pravik
