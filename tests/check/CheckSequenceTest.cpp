#include "check/CheckSequence.h"
#include "files/ExportLayout.h"
#include "tests/check/TestFiles.h"

#include <opencv2/imgcodecs.hpp>

#include <gtest/gtest.h>

namespace {

using namespace pravik;
using namespace pravik::test;

class CheckSequenceTest : public testing::Test {
protected:
    CheckResult Check(const std::filesystem::path& photo)
    {
        return RunCheckSequence(photo, {InstalledCascade(), nullptr, m_dir / "passed.jpg"});
    }

    std::filesystem::path Passing() { return TestPhotograph("id_white_01.jpg"); }

    TempDir m_dir;
};

TEST_F(CheckSequenceTest, FullPassWritesTheNormalisedPhoto)
{
    CheckResult result = Check(Passing());
    ASSERT_EQ(result.verdict, Verdict::Pass);
    EXPECT_EQ(result.message.box, MessageBoxKind::None);
    EXPECT_EQ(result.passedImage.size(), cv::Size(295, 413));
    EXPECT_EQ(result.photo.size(), cv::Size(360, 480)) << "the photo stays as loaded";
    EXPECT_TRUE(result.workingFileWritten);
    EXPECT_EQ(ReadBytes(m_dir / "passed.jpg"), result.workingJpeg);
    EXPECT_EQ(cv::imread((m_dir / "passed.jpg").string()).size(), cv::Size(295, 413));
    ASSERT_TRUE(result.face && result.crop);
    EXPECT_TRUE((cv::Rect(0, 0, 360, 480) & *result.crop) == *result.crop);
}

TEST_F(CheckSequenceTest, MarkedPhotoIsStoredAtItsOwnSize)
{
    WriteBytes(m_dir / "marked.jpg", WithPassMark(Encode(Solid(50, 60, {0, 0, 200}))));
    CheckResult result = Check(m_dir / "marked.jpg");
    ASSERT_EQ(result.verdict, Verdict::PassMark);
    EXPECT_FALSE(result.backgroundShare) << "no rule after the pass mark runs";
    cv::Mat stored = cv::imread((m_dir / "passed.jpg").string());
    EXPECT_EQ(stored.size(), cv::Size(50, 60));
    EXPECT_FALSE(EndsWithPassMark(ReadBytes(m_dir / "passed.jpg"))) << "encoded afresh, without the mark";
}

TEST_F(CheckSequenceTest, RejectionLeavesTheWorkingFile)
{
    ASSERT_EQ(Check(Passing()).verdict, Verdict::Pass);
    Bytes passed = ReadBytes(m_dir / "passed.jpg");
    WriteBytes(m_dir / "dark.jpg", Encode(Solid(300, 400, {90, 60, 30})));
    EXPECT_EQ(Check(m_dir / "dark.jpg").verdict, Verdict::Background);
    EXPECT_EQ(ReadBytes(m_dir / "passed.jpg"), passed);
}

TEST_F(CheckSequenceTest, SecondPassReplacesTheWorkingFile)
{
    ASSERT_EQ(Check(Passing()).verdict, Verdict::Pass);
    WriteBytes(m_dir / "marked.jpg", WithPassMark(Encode(Solid(50, 60))));
    CheckResult second = Check(m_dir / "marked.jpg");
    ASSERT_EQ(second.verdict, Verdict::PassMark);
    EXPECT_EQ(ReadBytes(m_dir / "passed.jpg"), second.workingJpeg);
}

TEST_F(CheckSequenceTest, FailedWriteOfTheWorkingFileIsNoPass)
{
    std::filesystem::path photo = Passing();
    for (const auto& workingFile : {m_dir / "missing-folder" / "passed.jpg", m_dir.path()}) {
        CheckResult result = RunCheckSequence(photo, {InstalledCascade(), nullptr, workingFile});
        EXPECT_EQ(result.verdict, Verdict::WorkingFile) << workingFile;
        EXPECT_EQ(result.message.box, MessageBoxKind::Application);
        EXPECT_FALSE(result.workingFileWritten);
    }
    EXPECT_TRUE(std::filesystem::is_directory(m_dir.path()));
}

TEST_F(CheckSequenceTest, CascadeIsLookedForAgainOnEveryCheck)
{
    std::filesystem::path cascade = m_dir / "opencvRes.xml";
    std::filesystem::path photo = Passing();
    EXPECT_EQ(RunCheckSequence(photo, {cascade, nullptr, std::nullopt}).verdict, Verdict::Cascade);
    std::filesystem::copy_file(InstalledCascade(), cascade);
    EXPECT_EQ(RunCheckSequence(photo, {cascade, nullptr, std::nullopt}).verdict, Verdict::Pass);
}

TEST_F(CheckSequenceTest, LibraryFailureEndsTheCheckInOrder)
{
    cv::CascadeClassifier empty; // the detector throws on it
    CheckResult result = RunCheckSequence(Passing(), {{}, &empty, m_dir / "passed.jpg"});
    EXPECT_EQ(result.verdict, Verdict::LibraryError);
    EXPECT_EQ(result.message.box, MessageBoxKind::Application);
    EXPECT_FALSE(std::filesystem::exists(m_dir / "passed.jpg"));
}

TEST_F(CheckSequenceTest, WithoutAWorkingFileNothingIsWritten)
{
    CheckResult result = RunCheckSequence(Passing(), {InstalledCascade(), nullptr, std::nullopt});
    EXPECT_EQ(result.verdict, Verdict::Pass);
    EXPECT_FALSE(result.workingJpeg.empty());
    EXPECT_FALSE(result.workingFileWritten);
}

} // namespace
