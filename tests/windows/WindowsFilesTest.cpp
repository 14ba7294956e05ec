// The Windows implementations in files/windows: what the POSIX tests check with modes, FIFOs and
// errno, checked here with Windows' own attributes, names and folders.
#include "check/CheckSequence.h"
#include "check/RejectionDetails.h"
#include "files/AtomicFile.h"
#include "files/ExportLayout.h"
#include "files/PathText.h"
#include "files/PhotoExport.h"
#include "files/RegularFileRead.h"
#include "files/WorkingFileLocation.h"
#include "tests/check/TestFiles.h"
#include "workflow/PhotoWorkflow.h"
#include "workflow/UnsavedPassed.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>

namespace {

using namespace pravik;
using namespace pravik::test;
namespace fs = std::filesystem;

// 5000 bytes against 300: a replacement that overwrote the old file in place without cutting it
// would leave a tail that the comparisons catch.
const Bytes kOld(5000, 'o');
const Bytes kNew(300, 'n');

// Names in the folder as text, sorted because a directory iterator gives no fixed order.
std::vector<std::string> Entries(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(PathText(entry.path().filename()));
    std::ranges::sort(names);
    return names;
}

TEST(WindowsAtomicFileTest, ReplacesWholeOrRefusesAndLeavesNoTemporaryFile)
{
    TempDir dir;
    const fs::path target = dir.path() / PathFromText("照片.jpg");
    WriteBytes(target, kOld);

    EXPECT_TRUE(WriteFileAtomically(target, {kNew}).ok);
    EXPECT_EQ(ReadBytes(target), kNew);

    // The variant for new files must refuse an existing target and leave its 300 bytes alone,
    // where the call above replaced it.
    WriteOutcome refused = WriteNewFileAtomically(target, {kOld});
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, EEXIST);
    EXPECT_EQ(ReadBytes(target), kNew);

    // A missing parent folder is reported and not created; the listing below would show it.
    WriteOutcome missing = WriteFileAtomically(dir.path() / "no-such-folder" / "a.jpg", {kNew});
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.error, ENOENT);
    // One entry after a replacement and two failures means that no temporary file stayed behind.
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"照片.jpg"}));
}

TEST(WindowsRegularFileReadTest, ReadsUnicodeNamesAndRefusesFoldersAndLongerFiles)
{
    TempDir dir;
    const fs::path file = dir.path() / PathFromText("张三的照片.jpg");
    WriteBytes(file, kOld);
    // The limit is inclusive: 5000 bytes pass with a limit of 5000, and 4999 gives TooLong.
    RegularFileRead read = ReadRegularFile(file, kOld.size());
    EXPECT_EQ(read.status, FileReadStatus::Read);
    EXPECT_EQ(read.bytes, kOld);
    EXPECT_EQ(ReadRegularFile(file, kOld.size() - 1).status, FileReadStatus::TooLong);
    EXPECT_EQ(ReadRegularFile(dir.path(), 100).status, FileReadStatus::OpenFailed);
    EXPECT_EQ(ReadRegularFile(dir.path() / "missing.jpg", 100).status, FileReadStatus::OpenFailed);
}

// Gives the export tests a folder with a working file in it. The member order matters, because
// m_working is built from m_dir; SetUp then writes m_passed there, so ExportPhoto finds the
// working file holding the very bytes it is handed as the passed ones.
class WindowsPhotoExportTest : public testing::Test {
protected:
    void SetUp() override { WriteBytes(m_working, m_passed); }
    ExportOutcome Export(const fs::path& target) { return ExportPhoto(m_working, target, m_passed); }

    TempDir m_dir;
    fs::path m_working = m_dir / "passed.jpg";
    Bytes m_passed = Encode(Solid(295, 413, {40, 90, 200}));
};

TEST_F(WindowsPhotoExportTest, WritesTheMarkedPhotoUnderAChineseName)
{
    const fs::path target = m_dir.path() / PathFromText("个人照片.JPG");
    ASSERT_EQ(Export(target).status, ExportStatus::Saved);
    EXPECT_EQ(ReadBytes(target), WithPassMark(m_passed));
    // Sorting goes by bytes, which puts the ASCII name before the Chinese one.
    EXPECT_EQ(Entries(m_dir.path()), (std::vector<std::string>{"passed.jpg", "个人照片.JPG"}));
}

TEST_F(WindowsPhotoExportTest, RefusesTheWorkingFileAReadOnlyFileAFolderAndTooLongAName)
{
    const fs::path readOnly = m_dir / "read-only.jpg";
    WriteBytes(readOnly, kOld);
    // The attribute is cleared again at the end of the test, since DeleteFile refuses a read-only
    // file.
    ASSERT_TRUE(::SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
    fs::create_directory(m_dir / "folder.jpg");

    struct Case {
        fs::path target;
        ExportStatus status;
    };
    // The last name has 256 + 4 = 260 characters, more than the 255 that NTFS takes for one name.
    for (const Case& c : {Case{m_working, ExportStatus::TargetUnwritable},
                          Case{m_dir / "PASSED.JPG", ExportStatus::TargetUnwritable}, // the same file
                          Case{readOnly, ExportStatus::TargetUnwritable},
                          Case{m_dir / "folder.jpg", ExportStatus::TargetUnwritable},
                          Case{m_dir / (std::string(256, 'a') + ".jpg"), ExportStatus::NameTooLong}}) {
        SCOPED_TRACE(PathText(c.target));
        EXPECT_EQ(Export(c.target).status, c.status);
    }
    EXPECT_EQ(ReadBytes(m_working), m_passed);
    EXPECT_EQ(ReadBytes(readOnly), kOld);
    ::SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(WindowsStateFolderTest, IsPravikInTheUsersLocalAppDataAndIsCreatedWhenMissing)
{
    const fs::path state = UserStateFolder();
    EXPECT_EQ(state.filename(), "Pravik");
    EXPECT_EQ(state.parent_path().filename(), "Local");

    TempDir dir;
    // No folder exists at the program path, so the working file cannot go there and the state
    // folder is chosen.
    const WorkingFileLocation location = ChooseWorkingFile(PathText(dir / "no-such-program") + "\\",
                                                           dir.path() / PathFromText("状态") / "Pravik");
    ASSERT_TRUE(location.inStateFolder);
    // Two levels are missing, 状态 and Pravik inside it, and both have to be created.
    EXPECT_TRUE(PrepareWorkingFolder(location));
    EXPECT_TRUE(fs::is_directory(location.path.parent_path()));
}

// A photo viewer that shows passed.jpg holds it open without letting others delete it: the window's
// pass goes to the state folder instead, with no message about the program's folder.
TEST(WindowsWorkingFileTest, APassWhilePassedJpgBesideTheProgramIsOpenElsewhereGoesToTheStateFolder)
{
    TempDir dir;
    const fs::path program = dir / "program";
    fs::create_directory(program);
    WriteBytes(program / "passed.jpg", kOld);
    const fs::path photo = dir / "marked.jpg";
    // The mark lets a plain coloured picture pass, so the test needs no portrait.
    WriteBytes(photo, WithPassMark(Encode(Solid(300, 400, {200, 90, 40}))));
    const fs::path state = dir / "state" / "Pravik";

    // Sharing for reading alone keeps others from writing, renaming or deleting the file while the
    // handle is open.
    HANDLE viewer = ::CreateFileW((program / "passed.jpg").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(viewer, INVALID_HANDLE_VALUE);
    PhotoWorkflow workflow(PathText(program) + "\\", state);
    const CheckStep step = workflow.Check(photo);
    ::CloseHandle(viewer);
    // Cleared by hand, so that a pass here does not carry over into later tests through the global
    // flag.
    g_bUnsavedPassed = false;

    EXPECT_TRUE(step.Passed()) << (step.message ? step.message->text : "");
    EXPECT_TRUE(workflow.WorkingFile().inStateFolder);
    EXPECT_TRUE(fs::exists(state / "passed.jpg"));
    EXPECT_EQ(ReadBytes(program / "passed.jpg"), kOld);
}

// A photo that another program holds open and lets no one read is not "open" with nothing said
// about why: the details name the other program.
TEST(WindowsLockedPhotoTest, APhotoHeldByAnotherProgramSaysSo)
{
    TempDir dir;
    const fs::path photo = dir / "photo.jpg";
    WriteBytes(photo, WithPassMark(Encode(Solid(300, 400, {200, 90, 40}))));
    // A share mode of 0 makes other attempts to open the file fail with a sharing violation until
    // the handle is closed.
    HANDLE editor = ::CreateFileW(photo.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(editor, INVALID_HANDLE_VALUE);
    const CheckResult held = RunCheckSequence(photo, {});
    ::CloseHandle(editor);

    EXPECT_EQ(held.verdict, Verdict::Open);
    EXPECT_NE(RejectionDetails(held).find("正被其他程序使用"), std::string::npos) << RejectionDetails(held);
    // A missing file gives no details, so the text above is tied to the lock.
    EXPECT_EQ(RejectionDetails(RunCheckSequence(dir / "missing.jpg", {})), "");
    // Once released, the same photo is accepted by its mark, which shows that the lock alone
    // caused the first verdict.
    EXPECT_EQ(RunCheckSequence(photo, {}).verdict, Verdict::PassMark);
}

} // namespace
