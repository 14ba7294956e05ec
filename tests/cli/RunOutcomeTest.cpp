// What the exit status and stderr say when outputs cannot be written or there is nothing to check.
#include "tests/cli/CommandRun.h"
#include "tests/hostile/ScratchMount.h"

#include <gtest/gtest.h>

namespace pravik {
namespace {

namespace fs = std::filesystem;
using test::Check;
using test::Outcome;
using test::Quoted;
using test::TempDir;

std::size_t Occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// A full disk and a failing device: each output that fails says so once, and the run fails.
using WriteFailureTest = test::PhotoCommandTest;

TEST_F(WriteFailureTest, AFailedWriteOfAnyOutputFailsTheRunAndIsSaidOnce)
{
    const std::string photos = Quoted(m_photo.string()) + " " + Quoted(m_photo.string());
    // Through a link, so that a writer that replaced names instead of writing would only cut it.
    fs::create_symlink("/dev/full", m_dir / "full");
    const std::string full = Quoted((m_dir / "full").string());

    struct Case {
        std::string arguments;
        std::string stdoutTarget;
        std::string said;
    };
    std::vector<Case> cases = {
        {"--json " + photos, (m_dir / "full").string(), "standard output: No space left on device"},
        {photos, (m_dir / "full").string(), "standard output: No space left on device"},
        {"--csv " + full + " " + photos, "", "--csv " + (m_dir / "full").string() + ": not written"},
    };
    test::ScratchMount disk(256 << 10);
    if (disk.mounted()) {
        fs::create_directories(disk.path() / "export");
        fs::create_directories(disk.path() / "explain");
        disk.Fill();
        cases.push_back(
            {"--export " + Quoted((disk.path() / "export").string()) + " " + Quoted(m_photo.string()), "",
             "not exported to"});
        cases.push_back(
            {"--explain " + Quoted((disk.path() / "explain").string()) + " " + Quoted(m_photo.string()), "",
             "no explanation written to"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const Outcome run = Check(m_dir, c.arguments, c.stdoutTarget);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(Occurrences(run.err, c.said), 1u) << run.err;
    }
    EXPECT_TRUE(fs::is_symlink(m_dir / "full"));
}

// An empty folder, PNGs only, a misspelt name that is an empty folder: nothing was checked, which
// is not every photo accepted.
TEST(RunOutcomeTest, NoPhotoFoundIsItsOwnOutcome)
{
    TempDir dir;
    fs::create_directories(dir / "empty");
    fs::create_directories(dir / "pngs" / "deeper");
    test::WriteBytes(dir / "pngs" / "me.png", test::Encode(test::Solid(300, 400), ".png"));
    for (const std::string& folders :
         {Quoted((dir / "empty").string()), Quoted((dir / "pngs").string()),
          Quoted((dir / "empty").string()) + " " + Quoted((dir / "pngs").string())}) {
        SCOPED_TRACE(folders);
        const std::string table = "--csv " + Quoted((dir / "t.csv").string()) + " ";
        for (const std::string& options : {std::string(), std::string("--json "), table}) {
            const Outcome run = Check(dir, options + folders);
            EXPECT_EQ(run.status, 1);
            EXPECT_TRUE(run.out.empty());
            EXPECT_EQ(run.err, "pravik-check: no photos found: the folders hold no *.jpg or *.jpeg file\n");
            EXPECT_FALSE(fs::exists(dir / "t.csv"));
        }
    }
}

TEST(RunOutcomeTest, HelpNamesEveryExitStatus)
{
    TempDir dir;
    const Outcome help = Check(dir, "--help");
    EXPECT_EQ(help.status, 0);
    std::string text;
    for (const std::string& line : help.out)
        text += line + "\n";
    for (const char* said : {"no photos found", "0 when every photo was accepted", "2 on a usage error"})
        EXPECT_NE(text.find(said), std::string::npos) << said;
}

} // namespace
} // namespace pravik
