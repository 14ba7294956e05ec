// Faults of the file system around a pass and its export, made real with small tmpfs mounts:
// each ends with its message, and the working file and any existing target stay as they were.
#include "check/CheckSequence.h"
#include "files/AtomicFile.h"
#include "files/PhotoExport.h"
#include "files/ProgramDirectory.h"
#include "files/WorkingFileLocation.h"
#include "tests/check/TestFiles.h"
#include "tests/hostile/ScratchMount.h"
#include "workflow/PhotoWorkflow.h"
#include "workflow/UnsavedPassed.h"

#include <gtest/gtest.h>

namespace pravik {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::ReadBytes;
using test::ScratchMount;
using test::WriteBytes;

const std::string kUnwritable = "无法保存文件，请确认后重试！";

std::vector<fs::path> Entries(const fs::path& dir)
{
    std::vector<fs::path> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename());
    std::ranges::sort(names);
    return names;
}

class FileFaultTest : public testing::Test {
protected:
    // A marked photo, accepted without the face rules, so that no cascade is needed.
    fs::path MarkedPhoto(const std::string& name, cv::Scalar colour)
    {
        fs::path path = m_dir / name;
        WriteBytes(path, test::WithPassMark(test::Encode(test::Solid(300, 400, colour))));
        return path;
    }

    // The check, then the write of its JPEG to the working file, as the window's workflow does.
    static CheckResult Check(const fs::path& photo, const fs::path& working)
    {
        CheckResult result = RunCheckSequence(photo, {});
        if (IsAccepted(result.verdict) && !WriteFileAtomically(working, {result.workingJpeg}).ok) {
            result.verdict = Verdict::WorkingFile;
            result.message = MessageFor(Verdict::WorkingFile);
        }
        return result;
    }

    // A pass whose working file lies in the test folder.
    CheckResult Pass()
    {
        CheckResult result = Check(MarkedPhoto("photo.jpg", kBlue), m_working);
        EXPECT_EQ(result.verdict, Verdict::PassMark);
        return result;
    }

    static inline const cv::Scalar kBlue{200, 90, 40};
    static inline const cv::Scalar kRed{40, 40, 220};
    test::TempDir m_dir;
    fs::path m_working = m_dir / kWorkingFileName;
};

#define MOUNT_OR_SKIP(mount)                                                                                 \
    if (!(mount).mounted())                                                                                  \
    GTEST_SKIP() << (mount).failure()

// A system-wide install: the photo goes to the user's state folder, nothing beside the program.
TEST_F(FileFaultTest, ProgramFolderNotWritableKeepsTheWorkingFileInTheStateFolder)
{
    ScratchMount program(1 << 20);
    MOUNT_OR_SKIP(program);
    ASSERT_TRUE(program.MakeReadOnly());
    const fs::path state = m_dir / "state" / "pravik";

    g_bUnsavedPassed = false;
    PhotoWorkflow workflow(program.path().string() + "/", state);
    const WorkingFileLocation& location = workflow.WorkingFile();
    ASSERT_TRUE(location.inStateFolder);
    EXPECT_EQ(location.path, state / kWorkingFileName);
    ASSERT_TRUE(workflow.Check(MarkedPhoto("photo.jpg", kBlue)).Passed());
    EXPECT_EQ(fs::status(location.path).permissions(), fs::perms(0600));
    EXPECT_EQ(fs::status(state).permissions(), fs::perms(0700));
    EXPECT_TRUE(g_bUnsavedPassed);
    const Bytes working = ReadBytes(location.path);
    EXPECT_TRUE(fs::is_empty(program.path()));

    ASSERT_TRUE(workflow.Export(m_dir / "out.jpg").saved);
    EXPECT_EQ(ReadBytes(m_dir / "out.jpg"), test::WithPassMark(working));
    EXPECT_FALSE(g_bUnsavedPassed);
}

TEST_F(FileFaultTest, StateFolderNotWritableIsNoPassAndKeepsTheEarlierPhoto)
{
    ScratchMount state(1 << 20);
    MOUNT_OR_SKIP(state);
    const WorkingFileLocation location{state.path() / kWorkingFileName, true};
    CheckResult earlier = Check(MarkedPhoto("first.jpg", kBlue), location.path);
    ASSERT_EQ(earlier.verdict, Verdict::PassMark);
    ASSERT_TRUE(state.MakeReadOnly());

    EXPECT_TRUE(PrepareWorkingFolder(location));
    CheckResult later = Check(MarkedPhoto("second.jpg", kRed), location.path);
    EXPECT_EQ(later.verdict, Verdict::WorkingFile);
    EXPECT_EQ(later.message.text, "无法在程序所在的文件夹中写入检测通过的照片，请确认该文件夹可写后重试！");
    EXPECT_EQ(ReadBytes(location.path), earlier.workingJpeg);
    EXPECT_EQ(Entries(state.path()), std::vector<fs::path>{kWorkingFileName});

    // The earlier pass can still be exported from the read-only folder.
    EXPECT_EQ(ExportPhoto(location.path, m_dir / "out.jpg", earlier.workingJpeg).status, ExportStatus::Saved);

    // A state folder that cannot be created ends the same way.
    const WorkingFileLocation uncreatable{state.path() / "pravik" / kWorkingFileName, true};
    EXPECT_FALSE(PrepareWorkingFolder(uncreatable));
    EXPECT_EQ(Check(MarkedPhoto("second.jpg", kRed), uncreatable.path).verdict, Verdict::WorkingFile);
}

TEST_F(FileFaultTest, TargetFolderNotWritableLeavesItAsItWas)
{
    CheckResult passed = Pass();
    ScratchMount target(1 << 20);
    MOUNT_OR_SKIP(target);
    fs::path existing = target.path() / "old.jpg";
    WriteBytes(existing, Bytes(3000, 'o'));
    ASSERT_TRUE(target.MakeReadOnly());

    for (const fs::path& file : {target.path() / "new.jpg", existing}) {
        SCOPED_TRACE(file);
        ExportOutcome outcome = ExportPhoto(m_working, file, passed.workingJpeg);
        EXPECT_EQ(outcome.status, ExportStatus::TargetUnwritable);
        EXPECT_EQ(outcome.message, kUnwritable);
    }
    EXPECT_EQ(Entries(target.path()), std::vector<fs::path>{"old.jpg"});
    EXPECT_EQ(ReadBytes(existing), Bytes(3000, 'o'));
    EXPECT_EQ(ReadBytes(m_working), passed.workingJpeg);
}

TEST_F(FileFaultTest, FullDiskLeavesNoPartialFileAndTheOldTargetWhole)
{
    CheckResult passed = Pass();
    ScratchMount disk(64 * 1024);
    MOUNT_OR_SKIP(disk);
    fs::path existing = disk.path() / "old.jpg";
    WriteBytes(existing, Bytes(3000, 'o'));
    disk.Fill();

    for (const fs::path& file : {disk.path() / "new.jpg", existing}) {
        SCOPED_TRACE(file);
        ExportOutcome outcome = ExportPhoto(m_working, file, passed.workingJpeg);
        EXPECT_EQ(outcome.status, ExportStatus::WriteFailed);
        EXPECT_EQ(outcome.message, "访问 " + file.string() + " 时磁盘已满。");
    }
    EXPECT_EQ(Entries(disk.path()), (std::vector<fs::path>{"filler", "old.jpg"}));
    EXPECT_EQ(ReadBytes(existing), Bytes(3000, 'o'));
    EXPECT_EQ(ReadBytes(m_working), passed.workingJpeg);

    // With room again the same export goes through.
    fs::remove(disk.path() / "filler");
    ASSERT_EQ(ExportPhoto(m_working, existing, passed.workingJpeg).status, ExportStatus::Saved);
    EXPECT_EQ(ReadBytes(existing), test::WithPassMark(passed.workingJpeg));
}

// Two copies of the program started from one folder share the working file.
TEST_F(FileFaultTest, TwoCopiesInOneFolderNeverExportTheWrongPhoto)
{
    CheckResult first = Check(MarkedPhoto("first.jpg", kBlue), m_working);
    CheckResult second = Check(MarkedPhoto("second.jpg", kRed), m_working);
    ASSERT_EQ(first.verdict, Verdict::PassMark);
    ASSERT_EQ(second.verdict, Verdict::PassMark);
    ASSERT_NE(first.workingJpeg, second.workingJpeg);

    ExportOutcome fromFirst = ExportPhoto(m_working, m_dir / "first-out.jpg", first.workingJpeg);
    EXPECT_EQ(fromFirst.status, ExportStatus::WorkingFileReplaced);
    EXPECT_FALSE(fs::exists(m_dir / "first-out.jpg"));

    ASSERT_EQ(ExportPhoto(m_working, m_dir / "second-out.jpg", second.workingJpeg).status,
              ExportStatus::Saved);
    EXPECT_EQ(ReadBytes(m_dir / "second-out.jpg"), test::WithPassMark(second.workingJpeg));

    // The first copy checks its photo again and then exports its own.
    CheckResult again = Check(MarkedPhoto("first.jpg", kBlue), m_working);
    ASSERT_EQ(ExportPhoto(m_working, m_dir / "first-out.jpg", again.workingJpeg).status, ExportStatus::Saved);
    EXPECT_EQ(ReadBytes(m_dir / "first-out.jpg"), test::WithPassMark(first.workingJpeg));
}

} // namespace
} // namespace pravik
