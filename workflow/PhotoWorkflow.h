#pragma once

#include "check/Mending.h"
#include "check/Messages.h"
#include "files/PhotoExport.h"
#include "files/WorkingFileLocation.h"

#include "check/CheckSequence.h"

#include <opencv2/core.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pravik {

// One box for the window to show.
struct WindowMessage {
    MessageBoxKind box = MessageBoxKind::Application;
    std::string text;    // UTF-8
    std::string details; // for the box's "show details" part; empty when it has none
};

// What the window shows after a check.
struct CheckStep {
    std::optional<cv::Mat> photo;         // when set, replaces the window's photo (empty: it did not load)
    cv::Mat preview;                      // the passed photo; empty when the check failed
    std::optional<WindowMessage> message; // a pass shows none
    MendOptions offer;                    // the mending that may help a photo the rules rejected

    bool Passed() const { return !message; }
};

// What the window shows when the candidate took up the offer: the photo before and after, or why
// it could not be mended.
struct MendStep {
    cv::Mat before, after;                // when mended
    std::optional<WindowMessage> refusal; // otherwise
};

// The question that offers `offer`, for the box after the rejection.
std::string MendQuestion(const MendOptions& offer);

// What the window shows after an export.
struct ExportStep {
    bool saved = false; // the window then empties: no photo, placeholder, save disabled
    WindowMessage message;
};

// The window's check and export without the window: where the working file lies, which passed JPEG
// it must still hold, and whether a pass is still unexported (g_bUnsavedPassed).
class PhotoWorkflow {
public:
    // The working file's place is chosen here and again by each check (another program may hold the
    // file beside the program open meanwhile); the export and the test for another copy's photo use
    // the last check's.
    explicit PhotoWorkflow(std::string programDirectory,
                           const std::filesystem::path& stateFolder = UserStateFolder());

    CheckStep Check(const std::filesystem::path& photo);
    // Mends the photo of the last check as its offer says, without using it yet.
    MendStep Mend();
    // Checks the mended photo as if it had been opened.
    CheckStep UseMended();
    // Exports the photo of the last check, which must have passed (CanExport).
    ExportStep Export(const std::filesystem::path& target, const FileWriter& write = WriteExportFile);

    // The last check passed and its photo has not been exported since.
    bool CanExport() const { return !m_passedJpeg.empty(); }
    // Leaving now would leave a passed photo unexported.
    bool HasUnexportedPass() const;
    const WorkingFileLocation& WorkingFile() const { return m_workingFile; }

private:
    const std::string m_programDirectory;
    const std::filesystem::path m_stateFolder;
    WorkingFileLocation m_workingFile;
    std::vector<unsigned char> m_passedJpeg; // what the last pass wrote to the working file
    std::filesystem::path m_checkedPhoto;    // the last photo opened, and the offer its check made
    MendOptions m_offer;
    std::vector<unsigned char> m_mendedJpeg; // the last mending's photo, until it is used

    CheckOptions Options() const;
    CheckStep Finish(CheckResult result);
};

} // namespace pravik
