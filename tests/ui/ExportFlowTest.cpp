/*
 * Checks the way from a passed photo to its exported file. The ExportFlowTest cases start with a
 * photo already passed, script the answer of the save dialog, then compare the message, the state
 * of the window and the bytes on disk. A success empties the window and clears g_bUnsavedPassed,
 * while a failure or a cancel leaves both as they were. The expected export is computed from the
 * working file with the pass mark added.
 */
#include "check/PhotoRules.h"
#ifndef _WIN32
#include "tests/hostile/ScratchMount.h"
#endif
#include "tests/ui/DialogFixture.h"
#include "workflow/UnsavedPassed.h"

#include <opencv2/imgcodecs.hpp>

#include <QDir>

namespace {

using namespace pravik;
using namespace pravik::test;
namespace fs = std::filesystem;

class ExportFlowTest : public DialogFixture {
protected:
    // The base constructor has run by now, so its members exist, and the tests begin with a
    // working file on disk.
    ExportFlowTest() { Open(Photograph("id_white_01.jpg")); }

    // Every failed export leaves the passed state as it was.
    void ExpectStillPassed()
    {
        EXPECT_TRUE(SaveButton()->isEnabled());
        EXPECT_FALSE(Preview()->ShowsPlaceholder());
        EXPECT_FALSE(m_dlg->Photo().empty());
        EXPECT_TRUE(g_bUnsavedPassed);
    }

    void ExpectOneMessage(MessageBoxKind kind, const QString& text)
    {
        // ASSERT leaves this helper but not the calling test; it is here so that index 0 is not
        // read from an empty list.
        ASSERT_EQ(m_prompts.messages.size(), 1u);
        EXPECT_EQ(m_prompts.messages[0].kind, kind);
        EXPECT_EQ(m_prompts.messages[0].text, text);
    }
};

TEST_F(ExportFlowTest, ExportWritesTheMarkedPhotoAndEmptiesTheWindow)
{
    ASSERT_TRUE(SaveButton()->isEnabled());
    // Read before the save, so that the later comparison also shows that exporting leaves the
    // working file untouched.
    Bytes working = ReadBytes(WorkingFile());
    fs::path target = m_userDir / "个人照片.JPG";
    Save(target);

    ExpectOneMessage(MessageBoxKind::Application, "照片保存成功！");
    EXPECT_EQ(ReadBytes(target), WithPassMark(working));
    EXPECT_EQ(ReadBytes(WorkingFile()), working);
    EXPECT_FALSE(SaveButton()->isEnabled());
    EXPECT_TRUE(Preview()->ShowsPlaceholder());
    EXPECT_TRUE(m_dlg->Photo().empty());
    EXPECT_FALSE(g_bUnsavedPassed);
}

// An exported photo opened again passes by its mark, and its export is a fresh encoding of it.
TEST_F(ExportFlowTest, ExportedPhotoIsAcceptedByItsMark)
{
    fs::path first = m_userDir / "first.jpg";
    Save(first);
    // Drops the success message of the first save; ExpectOneMessage below would otherwise count
    // two.
    m_prompts.messages.clear();

    Open(first);
    EXPECT_TRUE(m_prompts.messages.empty());
    EXPECT_TRUE(SaveButton()->isEnabled());
    EXPECT_FALSE(Preview()->ShowsPlaceholder());
    EXPECT_TRUE(g_bUnsavedPassed);
    EXPECT_EQ(m_dlg->Photo().size(), cv::Size(295, 413));

    fs::path second = m_userDir / "second.jpg";
    Save(second);
    EXPECT_EQ(QDir(m_prompts.saveFolder), QDir(QString::fromStdString(m_userDir.path().string())))
        << "the save dialog starts where the photo was opened";
    ExpectOneMessage(MessageBoxKind::Application, "照片保存成功！");
    EXPECT_EQ(ReadBytes(second), WithPassMark(ReadBytes(WorkingFile())));
    EXPECT_LT(fs::file_size(second), kPhotoFileSizeLimit);
}

TEST_F(ExportFlowTest, CancellingTheSaveDialogChangesNothing)
{
    // nullopt stands for a cancelled dialog. The button is clicked directly because Save() scripts
    // a chosen path.
    m_prompts.saveAnswers = {std::nullopt};
    SaveButton()->click();
    EXPECT_EQ(m_prompts.saveAsked, 1);
    EXPECT_TRUE(m_prompts.messages.empty());
    ExpectStillPassed();
}

TEST_F(ExportFlowTest, FailedExportsKeepThePassedState)
{
    fs::path target = m_userDir / "out.jpg";
    struct Case {
        const char* what;
        std::function<fs::path()> arrange;
        QString message;
    };
    // The last case deletes the working file, whose bytes the cases before it compare, so it has
    // to stay last. The deletion sits in a lambda and runs just before the save, not while the
    // table is built.
    const Case cases[] = {
        {"the working file as target", [&] { return WorkingFile(); }, "无法保存文件，请确认后重试！"},
        {"a folder as target", [&] { return m_userDir.path(); }, "无法保存文件，请确认后重试！"},
        {"a name longer than the file system takes", [&] { return m_userDir / std::string(256, 'n'); },
         "文件名过长，无法保存文件，请使用较短的文件名后重试！"},
        {"working file deleted",
         [&] {
             fs::remove(WorkingFile());
             return target;
         },
         "无法加载文件，请确认后重试！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes working = ReadBytes(WorkingFile());
        m_prompts.messages.clear();
        Save(c.arrange());
        ExpectOneMessage(MessageBoxKind::Application, c.message);
        ExpectStillPassed();
        EXPECT_FALSE(fs::exists(target));
        if (fs::exists(WorkingFile())) {
            EXPECT_EQ(ReadBytes(WorkingFile()), working);
        }
    }
}

// A second copy of the program in the same folder passes another photo: the first may not
// export it as its own.
TEST_F(ExportFlowTest, WorkingFileReplacedByAnotherCopyIsNotExported)
{
    ScriptedPrompts otherPrompts;
    // Built over the same program folder, this window shares passed.jpg with the fixture's window,
    // and its pass overwrites the first photo there.
    CPravikDlg other(otherPrompts, m_programDir.path().string() + "/");
    otherPrompts.openAnswers = {Q(Photograph("id_white_02.jpg"))};
    other.OnBnClickedOpenPhoto();
    ASSERT_TRUE(otherPrompts.messages.empty());

    fs::path target = m_userDir / "out.jpg";
    Save(target);
    ASSERT_EQ(m_prompts.messages.size(), 1u);
    EXPECT_EQ(m_prompts.messages[0].kind, MessageBoxKind::Application);
    EXPECT_TRUE(m_prompts.messages[0].text.contains("另一个程序"));
    EXPECT_FALSE(fs::exists(target));
    ExpectStillPassed();

    // The working file now holds the second window's photo, so the target that was just refused is
    // written from there.
    otherPrompts.saveAnswers = {Q(target)};
    other.OnBnClickedSavePhoto();
    EXPECT_EQ(otherPrompts.messages.back().text, "照片保存成功！");
}

// Installed system-wide: the program folder is read-only, and the working file lives in the
// user's state folder from the pass to the export.
using InstalledWindowTest = DialogFixture;

#ifndef _WIN32 // a read-only mount of its own
TEST_F(InstalledWindowTest, ReadOnlyProgramFolderPassesAndExports)
{
    ScratchMount program(1 << 20);
    if (!program.mounted())
        GTEST_SKIP() << program.failure();
    // The cascade has to be copied in before the mount turns read-only.
    fs::copy_file(InstalledCascade(), program.path() / "opencvRes.xml");
    ASSERT_TRUE(program.MakeReadOnly());
    // This window replaces the fixture's own, so Open and Save below act on the installed program.
    m_dlg = MakeDialogIn(program.path());

    Open(Photograph("id_white_01.jpg"));
    EXPECT_TRUE(m_prompts.messages.empty());
    ASSERT_TRUE(SaveButton()->isEnabled());
    Bytes working = ReadBytes(StateWorkingFile());
    // 0600 and 0700 keep the photo and its folder closed to other users.
    EXPECT_EQ(fs::status(StateWorkingFile()).permissions(), fs::perms(0600));
    EXPECT_EQ(fs::status(StateWorkingFile().parent_path()).permissions(), fs::perms(0700));
    EXPECT_EQ(cv::imdecode(working, cv::IMREAD_COLOR).size(), cv::Size(295, 413));

    fs::path target = m_userDir / "个人照片.JPG";
    Save(target);
    ASSERT_EQ(m_prompts.messages.size(), 1u);
    EXPECT_EQ(m_prompts.messages[0].text, "照片保存成功！");
    EXPECT_EQ(ReadBytes(target), WithPassMark(working));
    EXPECT_EQ(ReadBytes(StateWorkingFile()), working);
    // Listing the mount shows that the cascade is still its sole entry: no working file and no
    // temporary file was left there.
    EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(program.path()), {}),
              std::vector<fs::path>{program.path() / "opencvRes.xml"});
}
#endif

} // namespace
