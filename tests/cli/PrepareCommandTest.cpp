// pravik-check --prepare and --prepared: large photos checked in their prepared form.
#include "check/PhotoRules.h"
#include "check/PreparedCheck.h"
#include "tests/check/TestFiles.h"
#include "tests/cli/CommandRun.h"

#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

namespace pravik {
namespace {

namespace fs = std::filesystem;
using test::Check;
using test::Outcome;

// Three photos share one folder: the base photo enlarged, the base photo itself, and the first
// half of the enlarged JPEG's bytes. They cover a photo that needs preparing, one that already
// meets the rules, and a damaged one that gets no prepared form.
class PrepareCommandTest : public test::PhotoCommandTest {
protected:
    void SetUp() override
    {
        PhotoCommandTest::SetUp();
        fs::create_directories(m_dir / "photos");
        cv::Mat large;
        // Four times each side turns the 360 x 480 base photo into 1440 x 1920, the original size
        // the JSON has to report.
        cv::resize(cv::imread(m_photo.string()), large, {}, 4, 4, cv::INTER_CUBIC);
        m_large = test::Encode(large);
        test::WriteBytes(m_dir / "photos/large.jpg", m_large);
        fs::copy_file(m_photo, m_dir / "photos/small.jpg");
        test::WriteBytes(m_dir / "photos/cut.jpg",
                         test::Bytes(m_large.begin(), m_large.begin() + m_large.size() / 2));
    }

    std::string Photos() const { return test::Quoted((m_dir / "photos").string()); }
    std::string In(const std::string& name) const { return test::Quoted((m_dir / name).string()); }

    test::Bytes m_large;
};

TEST_F(PrepareCommandTest, LargePhotoIsCheckedPreparedAndKept)
{
    const Outcome run =
        Check(m_dir, "--json --prepared " + In("prepared") + " --export " + In("ready") + " " + Photos());
    // The lines are taken by position, in name order (cut, large, small), so a wrong count must
    // stop the test before an index runs past the end.
    ASSERT_EQ(run.out.size(), 3u) << run.err;
    const auto cut = nlohmann::json::parse(run.out[0]);
    const auto large = nlohmann::json::parse(run.out[1]);
    const auto small = nlohmann::json::parse(run.out[2]);

    EXPECT_EQ(cut["verdict"], "size") << "a damaged photo keeps its verdict";
    EXPECT_FALSE(cut.contains("prepared"));

    EXPECT_EQ(large["verdict"], "pass");
    ASSERT_TRUE(large.contains("prepared"));
    const auto& prepared = large["prepared"];
    // The original_ values describe the photo as it was given; the top-level bytes and width below
    // describe the prepared copy, which is what the verdict is about.
    EXPECT_EQ(prepared["original_bytes"], m_large.size());
    EXPECT_EQ(prepared["original_width"], 1440);
    EXPECT_EQ(prepared["original_height"], 1920);
    EXPECT_LT(prepared["bytes"].get<std::size_t>(), kPhotoFileSizeLimit);
    EXPECT_EQ(large["bytes"], prepared["bytes"]);
    EXPECT_EQ(large["width"], prepared["width"]);
    const fs::path kept = m_dir / "prepared/large.jpg";
    EXPECT_EQ(large["prepared_file"], kept.string());
    EXPECT_EQ(fs::file_size(kept), prepared["bytes"].get<std::size_t>());
    EXPECT_EQ(cv::imread(kept.string()).cols, prepared["width"]);
    EXPECT_EQ(large["export"], (m_dir / "ready/large.jpg").string());
    // The expected export is worked out here: the kept file goes through the check again and its
    // working JPEG gets the pass mark. Equal bytes show that the export came from the prepared
    // copy, not from the large original.
    CheckOptions options;
    options.cascadePath = test::InstalledCascade();
    EXPECT_EQ(test::ReadBytes(m_dir / "ready/large.jpg"),
              test::WithPassMark(RunCheckSequence(kept, options).workingJpeg))
        << "the export of the prepared photo";

    EXPECT_EQ(small["verdict"], "pass");
    EXPECT_FALSE(small.contains("prepared")) << "a photo that meets the rules is checked as it is";
    EXPECT_FALSE(fs::exists(m_dir / "prepared/small.jpg"));
}

TEST_F(PrepareCommandTest, TextLineSaysWhatItWasPreparedFrom)
{
    const std::string large = (m_dir / "photos/large.jpg").string();
    const Outcome prepared = Check(m_dir, "--prepare " + test::Quoted(large));
    EXPECT_EQ(prepared.status, 0) << prepared.err;
    EXPECT_EQ(prepared.out, std::vector<std::string>{large + "\tpass\tprepared from "
                                                     + std::to_string(m_large.size()) + " bytes"});

    const Outcome plain = Check(m_dir, test::Quoted(large));
    EXPECT_EQ(plain.status, 1);
    ASSERT_EQ(plain.out.size(), 1u);
    // rfind from position 0 can match at the start alone, so this is a prefix test that leaves the
    // rest of the line open.
    EXPECT_EQ(plain.out[0].rfind(large + "\tsize\t", 0), 0u) << "nothing changes without --prepare";
}

TEST_F(PrepareCommandTest, PreparedFolderMayNotLieAmongThePhotos)
{
    // The folder lies inside the one to be checked. That is a usage error, status 2, and no photo
    // gets a line on stdout.
    const Outcome run = Check(m_dir, "--prepared " + In("photos/kept") + " " + Photos());
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("--prepared: "), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty());
}

} // namespace
} // namespace pravik
