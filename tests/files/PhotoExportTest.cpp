/*
 * Exports a passed photo from a working file to a chosen target and checks the status, the message
 * and the files left behind. The fixture writes the passed JPEG to the working file, and each
 * export hands over the same bytes from memory, so that a working file changed since the pass can
 * be told from the right one. A good export is those bytes followed by the pass mark. In the
 * refusals the tests look at whichever files could have been harmed: the working file, the target
 * or the folder.
 */
#include "files/PhotoExport.h"
#include "files/ExportLayout.h"
#include "tests/check/TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace pravik;
using namespace pravik::test;
namespace fs = std::filesystem;

// Shown when the working file cannot be loaded; the next one is shown when the target cannot be
// saved. Both ask the user to check and try again, and the tests compare them word for word.
const std::string kUnreadable = "无法加载文件，请确认后重试！";
const std::string kUnwritable = "无法保存文件，请确认后重试！";

class PhotoExportTest : public testing::Test {
protected:
    void SetUp() override { WriteBytes(m_working, m_passed); }

    // Passes m_passed as the bytes expected in the working file; a test that overwrites m_working
    // thereby creates a mismatch.
    ExportOutcome Export(const fs::path& target) { return ExportPhoto(m_working, target, m_passed); }

    // Only the files the test made: no temporary file may be left behind.
    std::vector<fs::path> Entries() const
    {
        std::vector<fs::path> names;
        for (const auto& entry : fs::directory_iterator(m_dir.path()))
            names.push_back(entry.path().filename());
        // Directory order is unspecified, so the names are sorted to be comparable with a fixed
        // list.
        std::ranges::sort(names);
        return names;
    }

    // Must stay the first member: m_working is initialised from it, and members are initialised in
    // order of declaration.
    TempDir m_dir;
    fs::path m_working = m_dir / "passed.jpg";
    Bytes m_passed = Encode(Solid(295, 413, {40, 90, 200}));
};

TEST_F(PhotoExportTest, WritesTheWorkingFileFollowedByThePassMark)
{
    // A name outside ASCII and an extension in capitals must both reach the disk unchanged.
    fs::path target = m_dir / "个人照片.JPG";
    ExportOutcome outcome = Export(target);

    EXPECT_EQ(outcome.status, ExportStatus::Saved);
    EXPECT_EQ(outcome.message, "照片保存成功！");
    EXPECT_EQ(ReadBytes(target), WithPassMark(m_passed));
    // The mark goes to the export alone. A marked working file would no longer equal the passed
    // bytes and would block the next export.
    EXPECT_EQ(ReadBytes(m_working), m_passed);
    EXPECT_EQ(Entries(), (std::vector<fs::path>{"passed.jpg", "个人照片.JPG"}));
}

TEST_F(PhotoExportTest, ReplacesAnExistingFileWhole)
{
    fs::path target = m_dir / "old.jpg";
    WriteBytes(target, Bytes(50000, 'x'));
    ASSERT_EQ(Export(target).status, ExportStatus::Saved);
    EXPECT_EQ(ReadBytes(target), WithPassMark(m_passed));
}

TEST_F(PhotoExportTest, WritesThroughASymbolicLinkToItsFile)
{
    fs::path file = m_dir / "real.jpg";
    WriteBytes(file, Bytes(10, 'x'));
    fs::create_symlink(file, m_dir / "link.jpg");
    ASSERT_EQ(Export(m_dir / "link.jpg").status, ExportStatus::Saved);
    // The link must survive: replacing the name it goes by would leave the real file with its old
    // content.
    EXPECT_TRUE(fs::is_symlink(m_dir / "link.jpg"));
    EXPECT_EQ(ReadBytes(file), WithPassMark(m_passed));
}

TEST_F(PhotoExportTest, WorkingFileThatCannotBeReadExportsNothing)
{
    fs::path target = m_dir / "out.jpg";
    // A FIFO would block a plain open until some writer came along.
    for (auto make : {+[](const fs::path& p) { fs::remove(p); },
                      +[](const fs::path& p) { fs::remove(p), fs::create_directory(p); },
                      +[](const fs::path& p) { fs::remove_all(p), ::mkfifo(p.c_str(), 0600); }}) {
        // The steps build on each other: the file is removed, then a folder takes its name, then a
        // FIFO replaces the folder. The target must not appear in any of these states.
        make(m_working);
        ExportOutcome outcome = Export(target);
        EXPECT_EQ(outcome.status, ExportStatus::WorkingFileUnreadable);
        EXPECT_EQ(outcome.message, kUnreadable);
        EXPECT_FALSE(fs::exists(target));
    }
}

// Another copy of the program in the same folder passed a different photo since.
TEST_F(PhotoExportTest, WorkingFileReplacedSinceThePassExportsNothing)
{
    fs::path target = m_dir / "out.jpg";
    // A different photo, the right one short of its last byte, and the right one with the mark
    // added. The last two show that a shared beginning is not enough: length and content must both
    // match.
    for (Bytes other : {Encode(Solid(295, 413, {0, 0, 0})), Bytes(m_passed.begin(), m_passed.end() - 1),
                        WithPassMark(m_passed)}) {
        WriteBytes(m_working, other);
        ExportOutcome outcome = Export(target);
        EXPECT_EQ(outcome.status, ExportStatus::WorkingFileReplaced);
        EXPECT_NE(outcome.message.find("另一个程序"), std::string::npos);
        EXPECT_FALSE(fs::exists(target));
        EXPECT_EQ(ReadBytes(m_working), other);
    }
}

TEST_F(PhotoExportTest, RefusesTheWorkingFileUnderAnyName)
{
    // A hard link is a second name for the same file, with nothing in its path to give that away,
    // so comparing paths would miss it and the export would overwrite its own source.
    fs::create_hard_link(m_working, m_dir / "hard.jpg");
    fs::create_symlink(m_working, m_dir / "soft.jpg");
    for (fs::path target : {m_working, m_dir / "." / "passed.jpg", m_dir / "hard.jpg", m_dir / "soft.jpg"}) {
        SCOPED_TRACE(target);
        ExportOutcome outcome = Export(target);
        EXPECT_EQ(outcome.status, ExportStatus::TargetUnwritable);
        EXPECT_EQ(outcome.message, kUnwritable);
        EXPECT_EQ(ReadBytes(m_working), m_passed);
    }
}

TEST_F(PhotoExportTest, RefusesTargetsThatCannotBeWritten)
{
    fs::create_directory(m_dir / "folder");
    // A folder, a name in a folder that does not exist, and a place where the system allows no new
    // files: all three end with the same status and message.
    for (fs::path target : {m_dir / "folder", m_dir / "missing" / "out.jpg", fs::path("/proc/out.jpg")}) {
        SCOPED_TRACE(target);
        ExportOutcome outcome = Export(target);
        EXPECT_EQ(outcome.status, ExportStatus::TargetUnwritable);
        EXPECT_EQ(outcome.message, kUnwritable);
    }
    EXPECT_TRUE(fs::is_directory(m_dir / "folder"));
}

TEST_F(PhotoExportTest, TheLongestNameIsSavedAndALongerOneSaysSo)
{
    const auto longest = static_cast<std::size_t>(::pathconf(m_dir.path().c_str(), _PC_NAME_MAX));
    // Leaves room for the four characters of ".jpg": with a limit of 255 the stem has 251 and the
    // whole name exactly 255.
    const std::string stem(longest - 4, 'n');
    EXPECT_EQ(Export(m_dir / (stem + ".jpg")).status, ExportStatus::Saved);
    EXPECT_EQ(ReadBytes(m_dir / (stem + ".jpg")), WithPassMark(m_passed));

    // One character over the limit, once as the file's own name and once as a folder on the way to
    // it.
    for (fs::path target : {m_dir / (stem + "n.jpg"), m_dir / (stem + "n.jpg") / "out.jpg"}) {
        ExportOutcome outcome = Export(target);
        EXPECT_EQ(outcome.status, ExportStatus::NameTooLong);
        EXPECT_EQ(outcome.message, "文件名过长，无法保存文件，请使用较短的文件名后重试！");
    }
    // The working file and the one successful export.
    EXPECT_EQ(Entries().size(), 2u) << "no temporary left";
}

TEST_F(PhotoExportTest, RefusesAReadOnlyFile)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes read-only files";
    fs::path target = m_dir / "locked.jpg";
    WriteBytes(target, {1, 2, 3});
    fs::permissions(target, fs::perms::owner_read);
    EXPECT_EQ(Export(target).status, ExportStatus::TargetUnwritable);
    EXPECT_EQ(ReadBytes(target), (Bytes{1, 2, 3}));
}

TEST_F(PhotoExportTest, DiskErrorsNameTheFile)
{
    struct Case {
        int error;
        std::string message;
    };
    fs::path target = m_dir / "out.jpg";
    for (const Case& c : {Case{ENOSPC, "访问 " + target.string() + " 时磁盘已满。"},
                          Case{EDQUOT, "访问 " + target.string() + " 时磁盘已满。"},
                          Case{EIO, "写入 " + target.string() + " 时发生错误。"}}) {
        // Stands in for the real writer and reports the error without touching the disk, so faults
        // that are hard to provoke can be tested. A full disk and an exhausted quota share one
        // message.
        auto failing = [&](const fs::path&, std::initializer_list<std::span<const unsigned char>>) {
            return WriteOutcome{false, c.error};
        };
        ExportOutcome outcome = ExportPhoto(m_working, target, m_passed, failing);
        EXPECT_EQ(outcome.status, ExportStatus::WriteFailed);
        EXPECT_EQ(outcome.message, c.message);
    }
}

} // namespace
