// Every option and argument with a bad value: one short line that names it and says what it takes,
// exit status 2, and nothing checked, written or created.
#include "tests/cli/CommandRun.h"

#include <gtest/gtest.h>

#include <set>

namespace pravik {
namespace {

namespace fs = std::filesystem;
using test::Check;
using test::Outcome;
using test::Quoted;
using test::TempDir;

// Collects paths only, so comparing two results shows entries that were created or removed, not
// contents that changed. Entries named out or err are left out at any depth.
std::set<fs::path> Tree(const fs::path& root)
{
    std::set<fs::path> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.path().filename() != "out" && entry.path().filename() != "err")
            entries.insert(entry.path());
    return entries;
}

using OptionValuesTest = test::PhotoCommandTest;

TEST_F(OptionValuesTest, ABadValueIsOneLineThatSaysWhatTheOptionTakes)
{
    const fs::path photos = m_dir / "photos";
    fs::create_directories(photos / "inner");
    fs::copy_file(m_photo, photos / "me.jpg");
    // A plain file serves two kinds of bad folder value: given itself it is "not a folder", and
    // given as the parent of "sub" it makes creating that folder fail.
    test::WriteBytes(m_dir / "afile", {'x'});
    const std::string folder = Quoted(photos.string());
    const std::string file = Quoted((m_dir / "afile").string());
    const std::string jobs = "a whole number from 1 to 256";
    // Writes the key file as soon as it is called and returns the option that names it, with
    // spaces at both ends so that calls can be joined to other arguments. The bytes are all alike,
    // since the cases vary only the length and the permissions.
    auto key = [&](const std::string& name, std::size_t bytes, fs::perms perms) {
        test::WriteBytes(m_dir / name, test::Bytes(bytes, 0x5a));
        fs::permissions(m_dir / name, perms);
        return " --mark-key " + Quoted((m_dir / name).string()) + " ";
    };
    const auto own = fs::perms::owner_read | fs::perms::owner_write;
    const std::string goodKey = key("good.key", 32, own);

    struct Case {
        std::string arguments;
        // Looked for anywhere in the message, so a case may give just the part that matters.
        std::string said; // the option, then what it takes
    };
    // The numbers sit at the edges of what -j takes: 0 and 257 lie just outside 1 to 256, and
    // twenty nines do not fit in 64 bits. "1.5" and "0x10" start with digits, so a parser that
    // stopped at the first odd character would wrongly take them as 1 and 0. The keys work alike:
    // 31 bytes is one short of the least length, while good.key has exactly 32. Some folders are
    // spelled with "..", a trailing slash or a relative name, so the inside-the-folder rule must
    // compare places and not text.
    const Case cases[] = {
        {"-j 0 " + folder, "--jobs: expected " + jobs},
        {"-j -3 " + folder, "--jobs: expected " + jobs},
        {"-j 257 " + folder, "--jobs: expected " + jobs},
        {"-j 99999999999999999999 " + folder, "--jobs: expected " + jobs},
        {"-j abc " + folder, "--jobs: expected " + jobs},
        {"-j 1.5 " + folder, "--jobs: expected " + jobs},
        {"-j 0x10 " + folder, "--jobs: expected " + jobs},
        {"-j '' " + folder, "--jobs: expected " + jobs},
        {"--jobs= " + folder, "--jobs: expected " + jobs + ", got nothing"},
        {"--json=yes " + folder, "--json: takes no value"},
        {"--force=1 " + folder, "--force: takes no value"},
        {"--marked maybe " + folder, "--marked: expected accept or recheck"},
        {"--shard 3/3 " + folder, "--shard: expected K/N"},
        {"--export= " + folder, "--export: expected a folder, got nothing"},
        {"--export '' " + folder, "--export: expected a folder"},
        {"--export " + file + " " + folder, "--export: " + (m_dir / "afile").string() + " is not a folder"},
        {"--export " + Quoted((m_dir / "afile" / "sub").string()) + " " + folder, "--export: cannot create"},
        {"--export " + folder + " " + folder,
         "--export: " + photos.string() + " is inside the folder to check"},
        {"--export " + Quoted((photos / "inner" / ".." / "out/").string()) + " " + folder,
         "is inside the folder to check"},
        {"--export " + Quoted(photos.string()) + " " + Quoted((photos / "me.jpg").string()),
         "--export: " + photos.string() + " holds the photo to check"},
        {"--explain= " + folder, "--explain: expected a folder, got nothing"},
        {"--explain " + file + " " + folder, "--explain: " + (m_dir / "afile").string() + " is not a folder"},
        {"--explain " + Quoted((m_dir / "afile" / "sub").string()) + " " + folder,
         "--explain: cannot create"},
        // "--csv=" once took the next argument as the table's name.
        {"--csv= --json " + folder, "--csv: expected a file name, got nothing"},
        {"--csv '' " + folder, "--csv: expected a file name"},
        {"--csv " + folder + " " + folder, "--csv: " + photos.string() + " is a folder"},
        {"--csv " + Quoted((m_dir / "missing" / "t.csv").string()) + " " + folder,
         "--csv: there is no folder"},
        {"--csv " + Quoted((photos / "me.jpg").string()) + " " + folder, "is one of the photos to check"},
        {"--export photos/out photos", "--export: photos/out is inside the folder to check photos"},
        {"--export photos/ photos/me.jpg", "--export: photos/ holds the photo to check photos/me.jpg"},
        {"--csv photos photos", "--csv: photos is a folder"},
        {"--csv ready --export ready photos", "--csv: ready is the folder of --export"},
        {"--csv missing/t.csv photos", "--csv: there is no folder"},
        {"--mark-key " + Quoted((m_dir / "none.key").string()) + " " + folder, "none.key: cannot be read"},
        {"--mark-key " + folder + " " + folder, ": cannot be read"},
        {key("short.key", 31, own) + folder, "short.key: holds 31 bytes; a key is at least 32 random bytes"},
        {key("long.key", 4097, own) + folder, "long.key: holds 4097 bytes, more than a key"},
        {key("shared.key", 32, own | fs::perms::others_read) + folder, "shared.key: any user may read"},
        {key("open.key", 32, own | fs::perms::others_write) + folder,
         "open.key: any user may read or change"},
        {goodKey + goodKey + goodKey + folder, "--mark-key: given 3 times, at most twice"},
        {"--mark-key= " + folder, "--mark-key: expected a key file, got nothing"},
        {"--no-such-option " + folder, "--no-such-option"},
        {"", "FILE"},
    };
    // Taken after the array is built, because building it has already written the key files. From
    // here on the tree must stay the same.
    const std::set<fs::path> before = Tree(m_dir.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const Outcome run = Check(m_dir, c.arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(run.out.empty());
        // Exactly one newline means one line, with no usage text after it.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        // rfind with position 0 can match only at the very start, which makes this a test for the
        // prefix.
        EXPECT_EQ(run.err.rfind("pravik-check: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        EXPECT_LT(run.err.size(), 200u) << run.err;
        // Compared after each case and not once at the end, so the trace names the arguments that
        // left something behind.
        EXPECT_EQ(Tree(m_dir.path()), before);
    }

    // Good values, named relative to the working folder, are taken.
    const Outcome good = Check(m_dir, "-j 2 --csv t.csv --export ready --explain why" + goodKey
                                          + key("group.key", 32, own | fs::perms::group_read) + "photos");
    // Two keys are within the limit that three copies of good.key broke above. The second may be
    // read by its group, which is accepted, whereas a right for all other users was refused.
    EXPECT_EQ(good.status, 0) << good.err;
    // One file for each output option: the table under the name given, the exported photo under
    // its own name, and the explanation with the photo's stem and .png.
    for (const char* written : {"t.csv", "ready/me.jpg", "why/me.png"})
        EXPECT_TRUE(fs::exists(m_dir / written)) << written;
}

} // namespace
} // namespace pravik
