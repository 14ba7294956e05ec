// The window's check and export steps without a window: what the window is told to show, what the
// working file holds, and when a pass counts as unexported.
#include "workflow/PhotoWorkflow.h"
#include "files/ExportLayout.h"
#include "files/ProgramDirectory.h"
#include "tests/check/TestFiles.h"
#include "workflow/UnsavedPassed.h"

#include <opencv2/imgcodecs.hpp>

#include <gtest/gtest.h>

#include <cerrno>

namespace {

using namespace pravik;
using namespace pravik::test;
namespace fs = std::filesystem;

class PhotoWorkflowTest : public testing::Test {
protected:
    PhotoWorkflowTest() { g_bUnsavedPassed = false; }
    ~PhotoWorkflowTest() override { g_bUnsavedPassed = false; }

    // A photo accepted by its pass mark, with no face rule run.
    fs::path Marked(const std::string& name, cv::Scalar colour = {200, 90, 40})
    {
        WriteBytes(m_dir / name, WithPassMark(Encode(Solid(300, 400, colour))));
        return m_dir / name;
    }

    fs::path WorkingFile() const { return m_program / kWorkingFileName; }

    // A program folder with the cascade, made before the workflow looks whether it may write there.
    static fs::path ProgramFolder(const TempDir& dir)
    {
        fs::create_directory(dir / "program");
        fs::copy_file(InstalledCascade(), dir / "program" / kCascadeFileName);
        return dir / "program";
    }

    TempDir m_dir;
    const fs::path m_program = ProgramFolder(m_dir);
    PhotoWorkflow m_workflow{m_program.string() + "/", m_dir / "state"};
};

TEST_F(PhotoWorkflowTest, PassShowsTheNormalisedPhotoAndKeepsItForTheExport)
{
    CheckStep step = m_workflow.Check(TestPhotograph("id_white_01.jpg"));
    ASSERT_TRUE(step.Passed()) << step.message->text;
    ASSERT_TRUE(step.photo);
    EXPECT_EQ(step.photo->size(), cv::Size(360, 480)) << "the window's photo is the one loaded";
    EXPECT_EQ(step.preview.size(), cv::Size(295, 413));
    EXPECT_EQ(cv::imread(WorkingFile().string()).size(), cv::Size(295, 413));
    EXPECT_TRUE(m_workflow.CanExport());
    EXPECT_TRUE(m_workflow.HasUnexportedPass());
    EXPECT_TRUE(g_bUnsavedPassed);
}

// Each failure says what the window shows; none sets the flag, and none after a pass clears it or
// touches the working file, but the passed photo can no longer be exported from the window.
TEST_F(PhotoWorkflowTest, RejectionsShowTheirMessageAndLeaveThePass)
{
    const fs::path dark = m_dir / "dark.jpg";
    WriteBytes(dark, Encode(Solid(300, 400, {90, 60, 30})));
    const fs::path broken = m_dir / "broken.jpg";
    WriteBytes(broken, Bytes(200, 'x'));
    struct Case {
        fs::path photo;
        MessageBoxKind box;
        bool photoReplaced;
        bool photoLoaded;
        bool details;
    };
    const Case cases[] = {
        {m_dir / "missing.jpg", MessageBoxKind::Application, false, false, false},
        {broken, MessageBoxKind::Dialog, true, false, false},
        {dark, MessageBoxKind::Application, true, true, true},
    };
    for (bool afterAPass : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.photo.string() + (afterAPass ? " after a pass" : ""));
            if (afterAPass) {
                ASSERT_TRUE(m_workflow.Check(Marked("marked.jpg")).Passed());
            }
            const std::optional<Bytes> working =
                afterAPass ? std::optional(ReadBytes(WorkingFile())) : std::nullopt;

            CheckStep step = m_workflow.Check(c.photo);
            ASSERT_TRUE(step.message);
            EXPECT_EQ(step.message->box, c.box);
            EXPECT_FALSE(step.message->text.empty());
            EXPECT_EQ(!step.message->details.empty(), c.details);
            EXPECT_TRUE(step.preview.empty());
            EXPECT_EQ(step.photo.has_value(), c.photoReplaced);
            if (step.photo) {
                EXPECT_EQ(!step.photo->empty(), c.photoLoaded);
            }
            EXPECT_FALSE(m_workflow.CanExport());
            EXPECT_EQ(g_bUnsavedPassed, afterAPass);
            EXPECT_EQ(fs::exists(WorkingFile()), afterAPass);
            if (working) {
                EXPECT_EQ(ReadBytes(WorkingFile()), *working);
            }
        }
    }
}

TEST_F(PhotoWorkflowTest, EachPassReplacesTheWorkingFile)
{
    ASSERT_TRUE(m_workflow.Check(TestPhotograph("id_white_01.jpg")).Passed());
    ASSERT_TRUE(m_workflow.Check(Marked("marked.jpg")).Passed());
    EXPECT_EQ(cv::imread(WorkingFile().string()).size(), cv::Size(300, 400))
        << "the marked photo at its own size";
    EXPECT_FALSE(EndsWithPassMark(ReadBytes(WorkingFile()))) << "encoded afresh, without the mark";
}

TEST_F(PhotoWorkflowTest, WorkingFileThatCannotBeWrittenIsNoPass)
{
    fs::create_directory(WorkingFile());
    CheckStep step = m_workflow.Check(Marked("marked.jpg"));
    ASSERT_FALSE(step.Passed());
    EXPECT_EQ(step.message->text, "无法在程序所在的文件夹中写入检测通过的照片，请确认该文件夹可写后重试！");
    EXPECT_NE(step.message->details.find(m_program.string()), std::string::npos) << step.message->details;
    EXPECT_TRUE(step.photo && !step.photo->empty());
    EXPECT_FALSE(m_workflow.CanExport());
    EXPECT_FALSE(g_bUnsavedPassed);
}

TEST_F(PhotoWorkflowTest, ExportWritesTheMarkedPhotoAndClearsTheFlag)
{
    ASSERT_TRUE(m_workflow.Check(Marked("marked.jpg")).Passed());
    const Bytes working = ReadBytes(WorkingFile());
    ExportStep step = m_workflow.Export(m_dir / "out.jpg");
    EXPECT_TRUE(step.saved);
    EXPECT_EQ(step.message.box, MessageBoxKind::Application);
    EXPECT_EQ(step.message.text, "照片保存成功！");
    EXPECT_EQ(ReadBytes(m_dir / "out.jpg"), WithPassMark(working));
    EXPECT_EQ(ReadBytes(WorkingFile()), working) << "the working file stays";
    EXPECT_FALSE(m_workflow.CanExport());
    EXPECT_FALSE(g_bUnsavedPassed);

    // The exported photo passes by its mark and is a pass to export again.
    ASSERT_TRUE(m_workflow.Check(m_dir / "out.jpg").Passed());
    EXPECT_TRUE(g_bUnsavedPassed);
}

TEST_F(PhotoWorkflowTest, FailedExportsKeepThePass)
{
    auto diskFull = [](const fs::path&, std::initializer_list<std::span<const unsigned char>>) {
        return WriteOutcome{false, ENOSPC};
    };
    struct Case {
        const char* what;
        std::function<fs::path()> arrange;
        FileWriter writer;
        MessageBoxKind box;
    };
    const Case cases[] = {
        {"a folder as target", [&] { return m_dir.path(); }, WriteExportFile, MessageBoxKind::Application},
        {"a full disk", [&] { return m_dir / "out.jpg"; }, diskFull, MessageBoxKind::FileError},
        {"the working file replaced by another copy's pass",
         [&] {
             WriteBytes(WorkingFile(), Encode(Solid(300, 400, {40, 40, 220})));
             return m_dir / "out.jpg";
         },
         WriteExportFile, MessageBoxKind::Application},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(m_workflow.Check(Marked("marked.jpg")).Passed());
        ExportStep step = m_workflow.Export(c.arrange(), c.writer);
        EXPECT_FALSE(step.saved);
        EXPECT_EQ(step.message.box, c.box);
        EXPECT_FALSE(step.message.text.empty());
        EXPECT_FALSE(fs::exists(m_dir / "out.jpg"));
        EXPECT_TRUE(m_workflow.CanExport());
        EXPECT_TRUE(g_bUnsavedPassed);
    }
}

// A program folder the user may not write to, as for a system-wide install: the working file goes
// to the user's own state folder, private to the user.
TEST_F(PhotoWorkflowTest, UnwritableProgramFolderKeepsTheWorkingFileInTheStateFolder)
{
    PhotoWorkflow installed((m_dir / "no-such-folder").string() + "/", m_dir / "state" / "pravik");
    ASSERT_TRUE(installed.WorkingFile().inStateFolder);
    ASSERT_TRUE(installed.Check(Marked("marked.jpg")).Passed());
    const fs::path working = m_dir / "state" / "pravik" / kWorkingFileName;
#ifndef _WIN32 // Windows' state folder is the user's own through its ACL, not a mode
    EXPECT_EQ(FileMode(working), 0600u);
    EXPECT_EQ(FileMode(working.parent_path()), 0700u);
#endif
    ASSERT_TRUE(installed.Export(m_dir / "out.jpg").saved);
    EXPECT_EQ(ReadBytes(m_dir / "out.jpg"), WithPassMark(ReadBytes(working)));
}

} // namespace
