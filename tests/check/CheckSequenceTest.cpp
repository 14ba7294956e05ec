/*
 * Runs the whole check on photos from disk and looks at what the result carries for each way it
 * can end: a full pass, a pass by the mark, a missing cascade and a library failure. The fixture
 * supplies the installed cascade, a photograph that passes, and a temporary directory of its own
 * for each test. The options hold a cascade path and a pointer to a loaded classifier; with a null
 * pointer the check goes by the path.
 */
#include "check/CheckSequence.h"
#include "check/RejectionDetails.h"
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
        return RunCheckSequence(photo, {InstalledCascade(), nullptr});
    }

    std::filesystem::path Passing() { return TestPhotograph("id_white_01.jpg"); }

    TempDir m_dir;
};

TEST_F(CheckSequenceTest, FullPassGivesTheNormalisedPhoto)
{
    // The assertion stops the test on another verdict, as the lines below read fields that a pass
    // fills.
    CheckResult result = Check(Passing());
    ASSERT_EQ(result.verdict, Verdict::Pass);
    EXPECT_EQ(result.message.box, MessageBoxKind::None);
    EXPECT_EQ(result.passedImage.size(), cv::Size(295, 413));
    EXPECT_EQ(result.photo.size(), cv::Size(360, 480)) << "the photo stays as loaded";
    EXPECT_EQ(cv::imdecode(result.workingJpeg, cv::IMREAD_COLOR).size(), cv::Size(295, 413));
    ASSERT_TRUE(result.face && result.crop);
    // The intersection with the photo equals the crop only when the crop lies wholly inside it.
    EXPECT_TRUE((cv::Rect(0, 0, 360, 480) & *result.crop) == *result.crop);
}

TEST_F(CheckSequenceTest, MarkedPhotoIsStoredAtItsOwnSize)
{
    // Plain red, with no face and far below 295 by 413: only the mark can make it pass, and the
    // stored size shows that it was not normalised.
    WriteBytes(m_dir / "marked.jpg", WithPassMark(Encode(Solid(50, 60, {0, 0, 200}))));
    CheckResult result = Check(m_dir / "marked.jpg");
    ASSERT_EQ(result.verdict, Verdict::PassMark);
    EXPECT_FALSE(result.backgroundShare) << "no rule after the pass mark runs";
    EXPECT_EQ(cv::imdecode(result.workingJpeg, cv::IMREAD_COLOR).size(), cv::Size(50, 60));
    EXPECT_FALSE(EndsWithPassMark(result.workingJpeg)) << "encoded afresh, without the mark";
}

// The check writes nothing: the caller keeps the working file.
TEST_F(CheckSequenceTest, CheckWritesNoFile)
{
    ASSERT_EQ(Check(Passing()).verdict, Verdict::Pass);
    EXPECT_TRUE(std::filesystem::is_empty(m_dir.path()));
}

// The same path is tried before and after the file appears, so a failed load must not be
// remembered.
TEST_F(CheckSequenceTest, CascadeIsLookedForAgainOnEveryCheck)
{
    std::filesystem::path cascade = m_dir / "opencvRes.xml";
    std::filesystem::path photo = Passing();
    EXPECT_EQ(RunCheckSequence(photo, {cascade, nullptr}).verdict, Verdict::Cascade);
    std::filesystem::copy_file(InstalledCascade(), cascade);
    EXPECT_EQ(RunCheckSequence(photo, {cascade, nullptr}).verdict, Verdict::Pass);
}

TEST_F(CheckSequenceTest, LibraryFailureEndsTheCheckInOrder)
{
    // The path is left empty too, so the verdict shows that the given classifier was used: a
    // missing cascade would have ended the check differently.
    cv::CascadeClassifier empty; // the detector throws on it
    CheckResult result = RunCheckSequence(Passing(), {{}, &empty});
    EXPECT_EQ(result.verdict, Verdict::LibraryError);
    EXPECT_EQ(result.message.box, MessageBoxKind::Application);
    EXPECT_TRUE(result.workingJpeg.empty());
    // What the library said stays for the log and the details, without OpenCV's closing line break.
    EXPECT_NE(result.libraryError.find("empty()"), std::string::npos) << result.libraryError;
    EXPECT_NE(result.libraryError.back(), '\n');
    EXPECT_EQ(RejectionDetails(result), result.libraryError);
}

} // namespace
