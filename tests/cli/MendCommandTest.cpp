// pravik-check --whiten, --frame and --whitened: photos mended before their check, and said so.
#include "check/WhitenBackdrop.h"
#include "tests/check/TestFiles.h"
#include "tests/cli/CommandRun.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace pravik {
namespace {

namespace fs = std::filesystem;
using test::Check;
using test::Outcome;

class MendCommandTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test's body from running, so no test here has to ask
        // again whether whitening is built in.
        if (!WhiteningAvailable())
            GTEST_SKIP() << "built without OpenCV's ximgproc";
        fs::create_directories(m_dir / "photos");
        for (const char* name : {"id_lightgrey_bg_01.jpg", "portrait_clock_bg_05.jpg", "id_white_02.jpg"})
            fs::copy_file(test::TestPhotograph(name), m_dir / "photos" / name);
    }

    std::string Photos() const { return test::Quoted((m_dir / "photos").string()); }
    std::string In(const std::string& name) const { return test::Quoted((m_dir / name).string()); }

    test::TempDir m_dir;
};

TEST_F(MendCommandTest, WhitenedPhotosAreCheckedKeptAndSaidSo)
{
    // --whitened is given without --whiten, so naming the folder must be enough to have the photos
    // mended.
    const Outcome run =
        Check(m_dir, "--json --whitened " + In("kept") + " --csv " + In("t.csv") + " " + Photos());
    ASSERT_EQ(run.out.size(), 3u) << run.err;
    // The output follows the sorted file names, not the order in which SetUp copies them:
    // id_lightgrey, id_white, portrait_clock.
    const auto grey = nlohmann::json::parse(run.out[0]);
    const auto white = nlohmann::json::parse(run.out[1]);
    const auto clock = nlohmann::json::parse(run.out[2]);

    EXPECT_EQ(grey["verdict"], "pass");
    ASSERT_TRUE(grey.contains("whitened"));
    EXPECT_EQ(grey["whitened"]["backdrop"].size(), 3u);
    EXPECT_GT(grey["whitened"]["changed_share"].get<double>(), 10);
    const fs::path kept = m_dir / "kept/id_lightgrey_bg_01.jpg";
    EXPECT_EQ(grey["whitened_file"], kept.string());
    // The reported size has to be that of the kept file, which ties the verdict to the mended
    // photo and not to the original one.
    EXPECT_EQ(fs::file_size(kept), grey["bytes"].get<std::size_t>()) << "the photo that was checked";

    EXPECT_EQ(clock["verdict"], "background") << "a refusal keeps the photo's own verdict";
    ASSERT_TRUE(clock.contains("whiten_refused"));
    EXPECT_EQ(clock["whiten_refused"]["reason"], "backdrop-not-plain");
    EXPECT_FALSE(clock["whiten_refused"]["message"].get<std::string>().empty());
    // A refused photo leaves no mended copy behind, so the report must not name one.
    EXPECT_FALSE(clock.contains("whitened_file"));

    EXPECT_EQ(white["verdict"], "pass");
    EXPECT_FALSE(white.contains("whitened")) << "a photo that passes is not mended";
    EXPECT_FALSE(fs::exists(m_dir / "kept/id_white_02.jpg"));

    const std::string table = test::ReadText(m_dir / "t.csv");
    EXPECT_NE(table.find("whitened_changed_share,whiten_refused_reason,whitened_file"), std::string::npos);
    // The commas on both sides make this match a whole cell. One follows the reason because the
    // whitened_file column comes after it, empty for this photo.
    EXPECT_NE(table.find(",backdrop-not-plain,"), std::string::npos);

    // Another process, the same bytes.
    const Outcome again = Check(m_dir, "--whitened " + In("again") + " " + Photos());
    // Equal bytes from two separate runs show that mending depends on nothing that changes from
    // one process to the next. The second run also leaves out --json and --csv, which must not
    // affect the photo.
    EXPECT_EQ(test::ReadBytes(m_dir / "again/id_lightgrey_bg_01.jpg"), test::ReadBytes(kept));
}

TEST_F(MendCommandTest, TheTextLineSaysWhatWasDone)
{
    const Outcome run = Check(m_dir, "--whiten --frame " + Photos());
    ASSERT_EQ(run.out.size(), 3u) << run.err;
    // In the text output the fields are parted by tabs, so the note must directly follow the
    // verdict. The clock photo on the third line carries the reason for its refusal in the same
    // way.
    EXPECT_NE(run.out[0].find("\tpass\twhitened"), std::string::npos) << run.out[0];
    EXPECT_NE(run.out[2].find("\tnot whitened: backdrop-not-plain"), std::string::npos) << run.out[2];
}

TEST_F(MendCommandTest, WhitenedFolderInsideAFolderToCheckIsRefused)
{
    // Mended copies written below the folder being checked would be found as photos by a later
    // run. The command must refuse before it creates the folder, hence the last check.
    const Outcome run = Check(m_dir, "--whitened " + In("photos/kept") + " " + Photos());
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("--whitened"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(m_dir / "photos/kept"));
}

} // namespace
} // namespace pravik
