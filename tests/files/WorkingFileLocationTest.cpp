/*
 * Checks where the working file is placed and how its folder is made ready. ChooseWorkingFile
 * picks the program's folder or the state folder, and PrepareWorkingFolder then takes that choice
 * and creates what is missing. Temporary folders and scoped environment variables keep the user's
 * real folders out of it.
 */
#include "files/WorkingFileLocation.h"
#include "files/ProgramDirectory.h"
#include "tests/check/TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using namespace pravik;
using namespace pravik::test;
namespace fs = std::filesystem;

#ifndef _WIN32 // the XDG folders; tests/windows has %LOCALAPPDATA%
TEST(UserStateFolderTest, FollowsXdgStateHomeOnlyWhenAbsolute)
{
    struct Case {
        std::optional<std::string> stateHome;
        fs::path expected;
    };
    ScopedEnvironment home("HOME", "/home/user");
    // An absolute path is taken as it is; a relative, empty or unset value falls back to
    // .local/state under HOME.
    for (const Case& c :
         {Case{"/data/state", "/data/state/pravik"}, Case{"relative/state", "/home/user/.local/state/pravik"},
          Case{"", "/home/user/.local/state/pravik"}, Case{std::nullopt, "/home/user/.local/state/pravik"}}) {
        SCOPED_TRACE(c.stateHome.value_or("(unset)"));
        ScopedEnvironment state("XDG_STATE_HOME", c.stateHome);
        EXPECT_EQ(UserStateFolder(), c.expected);
    }
}
#endif

TEST(WorkingFileLocationTest, StaysBesideAWritableProgram)
{
    TempDir program;
    TempDir state;
    // The program folder is passed with a trailing slash, which must not show in the resulting
    // path.
    WorkingFileLocation location = ChooseWorkingFile(program.path().string() + "/", state / "pravik");
    EXPECT_EQ(location.path, program / kWorkingFileName);
    EXPECT_FALSE(location.inStateFolder);
    EXPECT_TRUE(PrepareWorkingFolder(location));
    // With the file beside the program, no state folder may be created, not even an empty one.
    EXPECT_TRUE(fs::is_empty(state.path()));
}

// Only the folders it creates are made private; one that exists keeps its mode.
#ifndef _WIN32 // POSIX modes
TEST(WorkingFileLocationTest, PreparesTheStateFolderPrivately)
{
    TempDir home;
    fs::create_directories(home / ".local");
    fs::permissions(home / ".local", fs::perms(0755));
    const fs::path folder = home / ".local/state/pravik";
    // .local exists with 0755, so just state and pravik are created here.
    ASSERT_TRUE(PrepareWorkingFolder({folder / kWorkingFileName, true}));
    EXPECT_EQ(FileMode(home / ".local"), 0755u);
    EXPECT_EQ(FileMode(home / ".local/state"), 0700u);
    EXPECT_EQ(FileMode(folder), 0700u);
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_TRUE(PrepareWorkingFolder({folder / kWorkingFileName, true})) << "again, once it exists";

    WriteBytes(home / "file", {1});
    // A regular file stands where a folder is needed, first as the parent, then as the folder
    // itself; both must fail.
    EXPECT_FALSE(PrepareWorkingFolder({home / "file/pravik" / kWorkingFileName, true}));
    EXPECT_FALSE(PrepareWorkingFolder({home / "file" / kWorkingFileName, true}));
}
#endif

} // namespace
