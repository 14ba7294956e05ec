#include "workflow/PhotoWorkflow.h"

#include "check/CheckSequence.h"
#include "check/RejectionDetails.h"
#include "files/PathText.h"
#include "files/ProgramDirectory.h"
#include "workflow/UnsavedPassed.h"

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
    // A failure here is reported by the write of the working file.
    PrepareWorkingFolder(m_workingFile);
    CheckResult result =
        RunCheckSequence(photo, {.cascadePath = PathFromText(m_programDirectory + kCascadeFileName),
                                 .workingFile = m_workingFile.path,
                                 .workingFileMode = m_workingFile.FileMode()});
    CheckStep step;
    if (result.photoLoadAttempted)
        step.photo = result.photo;
    if (!IsAccepted(result.verdict)) {
        step.message = WindowMessage{result.message.box, result.message.text, RejectionDetails(result)};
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
