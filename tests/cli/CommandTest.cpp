// The program itself: exit status, line formats and where each output goes.
#include "tests/check/TestFiles.h"
#include "tests/cli/CommandRun.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <fstream>
#include <set>
#include <sstream>

namespace pravik {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

using test::Check;
using test::Outcome;
using test::ReadText;

// Gives each test an empty folder for outputs and two photographs with known verdicts: m_pass is
// accepted and m_fail is rejected for its background.
class CommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pass = test::TestPhotograph("id_white_01.jpg");
        m_fail = test::TestPhotograph("portrait_grey_bg_05.jpg");
    }
    TempDir m_dir;
    fs::path m_pass;
    fs::path m_fail;
};

TEST_F(CommandTest, ExitStatusSaysWhetherEveryFileWasAccepted)
{
    const Outcome accepted = Check(m_dir, "'" + m_pass.string() + "'");
    EXPECT_EQ(accepted.status, 0);
    EXPECT_EQ(accepted.out, std::vector<std::string>{m_pass.string() + "\tpass"});
    EXPECT_NE(accepted.err.find("1 photo: 1 pass"), std::string::npos) << accepted.err;

    const Outcome rejected = Check(m_dir, "'" + m_pass.string() + "' '" + m_fail.string() + "'");
    // One rejected photo is enough for status 1, even though the other passed.
    EXPECT_EQ(rejected.status, 1);
    ASSERT_EQ(rejected.out.size(), 2u);
    EXPECT_EQ(rejected.out[1],
              m_fail.string() + "\tbackground\t选取照片的背景色只能为白色，且背景占比不少于20%！");

    // Status 2 is kept for command lines that cannot be run: an unknown option, no file at all, or
    // zero workers. The file x.jpg does not exist in the folder, so a run that got as far as
    // checking it would not show a usage error.
    EXPECT_EQ(Check(m_dir, "--no-such-option x.jpg").status, 2);
    EXPECT_EQ(Check(m_dir, "").status, 2);
    EXPECT_EQ(Check(m_dir, "-j 0 x.jpg").status, 2);
}

TEST_F(CommandTest, FolderWithJsonGivesOneObjectPerPhotoInOrderAndACsvTable)
{
    fs::create_directories(m_dir / "photos/b");
    // The upper-case extension must still count as a photo, while readme.txt must not. In sorted
    // order a.jpeg comes before b/pass.JPG, which fixes the order of the two lines below.
    fs::copy_file(m_pass, m_dir / "photos/b/pass.JPG");
    fs::copy_file(m_fail, m_dir / "photos/a.jpeg");
    test::WriteBytes(m_dir / "photos/readme.txt", {'h', 'i'});

    const Outcome run = Check(m_dir, "--json -j 3 --csv '" + (m_dir / "table.csv").string() + "' '"
                                         + (m_dir / "photos").string() + "'");
    EXPECT_EQ(run.status, 1);
    ASSERT_EQ(run.out.size(), 2u);
    const auto first = nlohmann::json::parse(run.out[0]);
    const auto second = nlohmann::json::parse(run.out[1]);
    EXPECT_EQ(first["file"], (m_dir / "photos/a.jpeg").string());
    EXPECT_EQ(first["verdict"], "background");
    EXPECT_EQ(second["verdict"], "pass");
    EXPECT_TRUE(second["message"].is_null());
    // This is the exact width detected in this one photograph, so a change to the cascade or to
    // the detection settings can alter it.
    EXPECT_EQ(second["face"]["width"], 191);

    std::istringstream csv(ReadText(m_dir / "table.csv"));
    std::vector<std::string> rows;
    for (std::string row; std::getline(csv, row);)
        rows.push_back(row);
    // One header row and one row for each photo.
    ASSERT_EQ(rows.size(), 3u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The empty field after pass is the message, which is null for an accepted photo.
    EXPECT_EQ(rows[2].rfind((m_dir / "photos/b/pass.JPG").string() + ",pass,,", 0), 0u) << rows[2];
}

TEST_F(CommandTest, AFileNameThatIsNotUtf8StillGetsItsJsonLine)
{
    // By default nlohmann's dump throws on bytes that are not UTF-8. The run has to get past this
    // name and still give the second file its line.
    const fs::path odd = m_dir / "caf\xe9.jpg";
    fs::copy_file(m_pass, odd);
    const Outcome run = Check(m_dir, "--json '" + odd.string() + "' '" + m_pass.string() + "'");
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(run.out.size(), 2u);
    EXPECT_EQ(nlohmann::json::parse(run.out[0])["verdict"], "pass");
    EXPECT_EQ(nlohmann::json::parse(run.out[1])["file"], m_pass.string());
}

TEST_F(CommandTest, ExportFailureIsReportedAndMakesTheRunFail)
{
    const std::string arguments = "--export '" + (m_dir / "export").string() + "' '" + m_pass.string() + "'";
    EXPECT_EQ(Check(m_dir, arguments).status, 0);
    // The same command finds the export of the first run in its place and must refuse to replace
    // it. The verdict on standard output stays pass; the failure shows in the status and in the
    // hint on standard error, and --force lifts it.
    const Outcome again = Check(m_dir, arguments);
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.out, std::vector<std::string>{m_pass.string() + "\tpass"});
    EXPECT_NE(again.err.find("--force"), std::string::npos) << again.err;
    EXPECT_EQ(Check(m_dir, "--force " + arguments).status, 0);
}

} // namespace
} // namespace pravik

namespace pravik {
namespace {

// Joined shards come in another order than the whole run, so order is dropped. Repeats still
// count, which a plain set would hide if two shards checked the same photo.
std::multiset<std::string> Lines(const std::vector<std::string>& out)
{
    return {out.begin(), out.end()};
}

TEST_F(CommandTest, ShardsSplitTheSortedListSoThatTogetherTheyAreTheWholeRun)
{
    const fs::path photos = m_pass.parent_path();
    const Outcome whole = Check(m_dir, "--json '" + photos.string() + "'");
    // With at least four files, shard 0 holds the files at 0 and 3, so the step of three is really
    // put to use.
    ASSERT_GT(whole.out.size(), 3u);

    std::multiset<std::string> together;
    for (int k = 0; k < 3; ++k) {
        const Outcome part =
            Check(m_dir, "--json --shard " + std::to_string(k) + "/3 '" + photos.string() + "'");
        // A shard may well contain rejected photos, so 0 and 1 are both fine here; 2 would mean
        // that the option itself was refused.
        EXPECT_NE(part.status, 2) << part.err;
        // Every third file from the k-th on.
        for (std::size_t i = 0; i < part.out.size(); ++i)
            EXPECT_EQ(part.out[i], whole.out[k + 3 * i]);
        together.merge(Lines(part.out));
    }
    EXPECT_EQ(together, Lines(whole.out));
    // A single shard is the whole run, in the same order.
    EXPECT_EQ(Check(m_dir, "--json --shard 0/1 '" + photos.string() + "'").out, whole.out);
}

TEST_F(CommandTest, ABadShardIsAUsageErrorThatSaysWhatIsExpected)
{
    // K counts from 0, so 3/3 is already one past the last shard, and 1/0 leaves no shard to
    // choose. The texts go into the command unquoted, which is why the empty one brings its own
    // quotes. The hexadecimal form must be refused, not read as a number or cut off at the x.
    for (const char* shard : {"3/3", "1/0", "-1/2", "a/3", "1", "1/2/3", "''", "0x1/2"}) {
        const Outcome run = Check(m_dir, std::string("--shard ") + shard + " '" + m_pass.string() + "'");
        EXPECT_EQ(run.status, 2) << shard;
        EXPECT_NE(run.err.find("expected K/N with 0 <= K < N"), std::string::npos)
            << shard << ": " << run.err;
        // The error has to come before any photo is checked, so no verdict line may have been
        // printed.
        EXPECT_TRUE(run.out.empty()) << shard;
    }
}

TEST_F(CommandTest, RecheckedMarkedPhotosGoThroughEveryRuleAndSaySo)
{
    // The export serves as the marked photo for the rest of the test, so nothing below means
    // anything unless it succeeds.
    ASSERT_EQ(
        Check(m_dir, "--export '" + (m_dir / "exports").string() + "' '" + m_pass.string() + "'").status, 0);
    const std::string exported = "'" + (m_dir / "exports" / m_pass.filename()).string() + "'";

    // By default the mark alone decides, and the verdict pass-mark already says so; there is no
    // separate marked field.
    const auto accepted = nlohmann::json::parse(Check(m_dir, "--json " + exported).out.at(0));
    EXPECT_EQ(accepted["verdict"], "pass-mark");
    EXPECT_FALSE(accepted.contains("marked"));

    const auto rechecked =
        nlohmann::json::parse(Check(m_dir, "--json --marked recheck " + exported).out.at(0));
    // On a recheck the verdict is the one the rules give, so the mark is reported in its own
    // field. The face figures show that the photo really went through detection.
    EXPECT_EQ(rechecked["verdict"], "pass");
    EXPECT_EQ(rechecked["marked"], true);
    EXPECT_TRUE(rechecked.contains("face"));

    const Outcome bad = Check(m_dir, "--marked maybe " + exported);
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("--marked"), std::string::npos) << bad.err;
}

// Workers write outputs at the same time; none may come out more open than the umask allows.
TEST_F(CommandTest, EveryOutputFollowsTheUmaskUnderManyWorkers)
{
    fs::create_directories(m_dir / "photos");
    for (int i = 0; i < 24; ++i)
        fs::copy_file(m_pass, m_dir / "photos" / (std::to_string(i) + ".jpg"));
    // The child process inherits the umask, so it is set just before the run and put back before
    // the first assertion, which could otherwise return and leave it in force for later tests.
    // Under 077 a file created with mode 0666 ends up as 0600.
    const mode_t old = ::umask(077);
    const Outcome run =
        Check(m_dir, "-j 12 --export '" + (m_dir / "export").string() + "' --explain '"
                         + (m_dir / "explain").string() + "' --csv '" + (m_dir / "table.csv").string() + "' '"
                         + (m_dir / "photos").string() + "'");
    ::umask(old);
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> tooOpen;
    std::size_t written = 0;
    for (const auto& entry : fs::recursive_directory_iterator(m_dir.path())) {
        // The copies in photos were made before the mask changed. The other files, including the
        // two the shell opens for the program's output, were created under it.
        if (!entry.is_regular_file() || entry.path().parent_path().filename() == "photos")
            continue;
        ++written;
        if (test::FileMode(entry.path()) != 0600u)
            tooOpen.push_back(entry.path().filename().string());
    }
    // The message is evaluated only when the expectation fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(tooOpen.empty()) << tooOpen.size() << " files, the first " << tooOpen.front();
    // 24 exports, 24 explanations and the table make 49. This keeps the test from passing because
    // nothing was written.
    EXPECT_GE(written, 24u * 2 + 1);
}

} // namespace
} // namespace pravik
