#pragma once

#include "tests/check/TestFiles.h"
#include "tests/ui/ScriptedPrompts.h"
#include "ui/PravikDlg.h"
#include "ui/PreviewArea.h"

#include <gtest/gtest.h>

#include <QPushButton>

#include <memory>

namespace pravik::test {

QString Q(const std::filesystem::path& path);

// The real window over a program folder of its own (the cascade, and the working file once a
// photo passes) and a state folder of its own, with its questions answered by a script.
class DialogFixture : public testing::Test {
protected:
    DialogFixture();
    ~DialogFixture() override;

    std::unique_ptr<CPravikDlg> MakeDialog(bool withCascade = true);
    // The window of a program installed in `programDir`, a folder that holds the cascade.
    std::unique_ptr<CPravikDlg> MakeDialogIn(const std::filesystem::path& programDir);

    // Chooses `photo` in the open dialog.
    void Open(const std::filesystem::path& photo);
    // Chooses `target` in the save dialog.
    void Save(const std::filesystem::path& target);

    QPushButton* Button(const char* name) const;
    QPushButton* OpenButton() const { return Button("IDC_OPEN_PHOTO"); }
    QPushButton* SaveButton() const { return Button("IDC_SAVE_PHOTO"); }
    QPushButton* ExitButton() const { return Button("IDC_EXIT"); }
    PreviewArea* Preview() const;

    std::filesystem::path Photograph(const std::string& name) const;
    std::filesystem::path WorkingFile() const { return m_programDir / "passed.jpg"; }
    // Where the window keeps the working file when its program folder is not writable.
    std::filesystem::path StateWorkingFile() const { return m_stateHome / "pravik/passed.jpg"; }

    TempDir m_programDir;
    TempDir m_userDir;
    TempDir m_stateHome;
    ScopedEnvironment m_stateHomeSetting{"XDG_STATE_HOME", m_stateHome.path().string()};
    ScriptedPrompts m_prompts;
    std::unique_ptr<CPravikDlg> m_dlg;
};

} // namespace pravik::test
