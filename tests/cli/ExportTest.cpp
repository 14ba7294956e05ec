/*
 * Tests photo export at two levels: WriteExportedPhoto called directly with bytes and a target
 * path, and RunBatch driven through a fixture whose options name an export folder. Both are judged
 * by what is on disk afterwards, comparing bytes with the JPEG plus its pass mark and listing
 * folders to catch stray files. The batch tests also read the photo's JSON report, where "export"
 * is present for a written photo and absent for a missing photo or an output that was kept.
 * Everything the tests write goes under a temporary folder.
 */
#include "check/CheckSequence.h"
#include "cli/BatchRunner.h"
#include "files/ExportLayout.h"
#include "files/ProgramDirectory.h"
#include "report/ExportWriter.h"
#include "tests/check/TestFiles.h"

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>

namespace pravik {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::TempDir;

// directory_iterator promises no order, so the names are sorted to let a test compare them with a
// fixed list. The walk is not recursive: a subfolder would show up as one name.
std::vector<std::string> Listing(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ExportWriterTest, WritesTheJpegThenTheMarkAndRefusesToReplaceWithoutForce)
{
    TempDir dir;
    const Bytes jpeg = test::Encode(test::Solid(40, 40));
    const fs::path target = dir / "photo.jpg";

    ASSERT_TRUE(WriteExportedPhoto(target, jpeg, false).ok);
    EXPECT_EQ(test::ReadBytes(target), test::WithPassMark(jpeg));

    // Another size and colour give bytes that differ from the first photo, so the comparisons
    // below can tell which of the two writes is on disk.
    const Bytes other = test::Encode(test::Solid(50, 50, {0, 0, 0}));
    WriteOutcome refused = WriteExportedPhoto(target, other, false);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, EEXIST);
    EXPECT_EQ(test::ReadBytes(target), test::WithPassMark(jpeg));

    ASSERT_TRUE(WriteExportedPhoto(target, other, true).ok);
    EXPECT_EQ(test::ReadBytes(target), test::WithPassMark(other));
    EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"photo.jpg"}); // no temporary left over
}

#ifndef _WIN32 // symbolic links need rights on Windows
TEST(ExportWriterTest, ADanglingLinkAtTheTargetIsNotFollowed)
{
    TempDir dir;
    // The link's target does not exist, so fs::exists on the link itself is false although the
    // name is taken. A writer that followed the link would create elsewhere.jpg, which the last
    // check would find.
    fs::create_symlink(dir / "elsewhere.jpg", dir / "photo.jpg");
    EXPECT_FALSE(WriteExportedPhoto(dir / "photo.jpg", test::Encode(test::Solid(40, 40)), false).ok);
    EXPECT_FALSE(fs::exists(dir / "elsewhere.jpg"));
}
#endif

class BatchExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_photo = test::TestPhotograph("id_white_01.jpg");
        m_options.cascadePath = test::InstalledCascade();
        m_options.exportDir = m_dir / "export";
        // ExistingOutputsAreKeptUnlessForced writes into this folder before any batch has run, so
        // it must exist by the end of SetUp.
        fs::create_directories(*m_options.exportDir);
    }

    std::vector<PhotoReport> Run(const std::vector<fs::path>& files)
    {
        std::vector<PhotoReport> reports;
        // The callback ignores the index it is given, so the reports stand in the order in which
        // the batch hands them over.
        RunBatch(files, m_options,
                 [&](std::size_t, PhotoReport&& report) { reports.push_back(std::move(report)); });
        return reports;
    }

    TempDir m_dir;
    fs::path m_photo;
    BatchOptions m_options;
};

TEST_F(BatchExportTest, ExportedPhotoIsTheNormalisedJpegWithTheMarkAndPassesByItsMark)
{
    // A working file may already lie in the program's folder. Its presence and time are noted
    // first, so the checks at the end hold either way: neither the batch nor the direct checks may
    // create, remove or rewrite it.
    const fs::path workingFile = GetProgramDirectory() + kWorkingFileName;
    const bool hadWorkingFile = fs::exists(workingFile);
    const auto workingTime = hadWorkingFile ? fs::last_write_time(workingFile) : fs::file_time_type{};

    const fs::path source = m_dir / "white.jpg";
    fs::copy_file(m_photo, source);
    auto reports = Run({source, m_dir / "missing.jpg"});
    const fs::path exported = *m_options.exportDir / "white.jpg";
    EXPECT_EQ(reports[0].json["export"], exported.string());
    EXPECT_FALSE(reports[1].json.contains("export"));
    EXPECT_EQ(Listing(*m_options.exportDir), std::vector<std::string>{"white.jpg"});

    CheckOptions check;
    check.cascadePath = m_options.cascadePath;
    // Checking the same source directly with the same cascade yields the working JPEG the batch
    // should have exported. Comparing with that, not with the source file, shows that the export
    // is the normalised photo and no plain copy.
    const CheckResult original = RunCheckSequence(source, check);
    EXPECT_EQ(test::ReadBytes(exported), test::WithPassMark(original.workingJpeg));
    EXPECT_EQ(RunCheckSequence(exported, check).verdict, Verdict::PassMark);

    EXPECT_EQ(fs::exists(workingFile), hadWorkingFile);
    if (hadWorkingFile) {
        EXPECT_EQ(fs::last_write_time(workingFile), workingTime);
    }
}

// A user's own file of the output's name (me.png beside me.jpg) is theirs until --force.
TEST_F(BatchExportTest, ExistingOutputsAreKeptUnlessForced)
{
    // Explanations go to the photo's own folder here, so the one for me.jpg lands beside it as
    // me.png.
    m_options.explainDir = m_dir / "photos";
    fs::create_directories(*m_options.explainDir);
    const fs::path source = *m_options.explainDir / "me.jpg";
    fs::copy_file(m_photo, source);
    const fs::path outputs[] = {*m_options.exportDir / "me.jpg", *m_options.explainDir / "me.png"};
    for (const fs::path& output : outputs)
        test::WriteBytes(output, {'o', 'l', 'd'});

    auto reports = Run({source});
    // One error for each output that was kept, and each must name the option that would replace
    // it.
    ASSERT_EQ(reports[0].errors.size(), 2u);
    for (const std::string& error : reports[0].errors)
        EXPECT_NE(error.find("--force"), std::string::npos) << error;
    for (const fs::path& output : outputs)
        EXPECT_EQ(test::ReadBytes(output), (Bytes{'o', 'l', 'd'})) << output;
    EXPECT_FALSE(reports[0].json.contains("export"));
    EXPECT_FALSE(reports[0].json.contains("explanation"));

    m_options.replaceExisting = true;
    reports = Run({source});
    EXPECT_TRUE(reports[0].errors.empty());
    // The three bytes "old" can neither end with the mark nor decode as an image, so these two
    // checks prove that both files were replaced.
    EXPECT_TRUE(EndsWithPassMark(test::ReadBytes(outputs[0])));
    EXPECT_FALSE(cv::imread(outputs[1].string()).empty());
}

} // namespace
} // namespace pravik
