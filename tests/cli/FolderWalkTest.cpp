/*
 * Builds small folder trees and checks which paths CollectPhotoFiles returns, in what order, and
 * which folders it reports as errors. The files hold three arbitrary bytes, so a match can rest
 * only on names and places, not on image content. A last test covers OutputStems, which turns a
 * list of photo paths into distinct names for their outputs.
 */
#include "cli/FolderWalk.h"
#include "cli/OutputNames.h"
#include "files/PathText.h"
#include "tests/check/TestFiles.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace pravik {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

void Touch(const fs::path& path)
{
    fs::create_directories(path.parent_path());
    test::WriteBytes(path, {1, 2, 3});
}

// lexically_relative works on the text of the path alone, so it also serves missing.jpg and leaves
// a link's name as the walk gave it. generic_string puts forward slashes in the result on each
// platform.
std::vector<std::string> Relative(const std::vector<fs::path>& files, const fs::path& root)
{
    std::vector<std::string> names;
    for (const auto& file : files)
        names.push_back(file.lexically_relative(root).generic_string());
    return names;
}

TEST(FolderWalkTest, FindsJpegsOfAnyCaseInNestedFoldersSorted)
{
    TempDir dir;
    for (const char* name : {"b.JPG", "a.jpeg", "c.Jpeg", "notes.txt", "photo.png", "x.jpg.bak",
                             "sub/deeper/d.jpg", "sub/e.JPEG"})
        Touch(dir / name);
    fs::create_directories(dir / "empty");

    WalkResult walk = CollectPhotoFiles({dir.path()});
    EXPECT_TRUE(walk.errors.empty());
    EXPECT_EQ(Relative(walk.files, dir.path()),
              (std::vector<std::string>{"a.jpeg", "b.JPG", "c.Jpeg", "sub/deeper/d.jpg", "sub/e.JPEG"}));
}

TEST(FolderWalkTest, NamedFilesAreTakenWhateverTheirNameAndInArgumentOrder)
{
    TempDir dir;
    Touch(dir / "folder/z.jpg");
    Touch(dir / "scan.png");
    // The .png would be passed over inside a folder but is kept when named itself, and the missing
    // file stays in the list too. The folder's photos take the folder's place between them.
    WalkResult walk = CollectPhotoFiles({dir / "scan.png", dir / "folder", dir / "missing.jpg"});
    EXPECT_EQ(Relative(walk.files, dir.path()),
              (std::vector<std::string>{"scan.png", "folder/z.jpg", "missing.jpg"}));
}

#ifndef _WIN32 // symbolic links need rights on Windows
TEST(FolderWalkTest, LinkLoopsAndRepeatedFoldersAreWalkedOnce)
{
    TempDir dir;
    Touch(dir / "top/a.jpg");
    Touch(dir / "top/sub/b.jpg");
    // The first link leads back to top, so following it blindly would never end. The second is
    // another way into sub.
    fs::create_directory_symlink(dir / "top", dir / "top/sub/loop");
    fs::create_directory_symlink(dir / "top/sub", dir / "top/alias");

    WalkResult walk = CollectPhotoFiles({dir / "top", dir / "top"});
    // "alias" sorts before "sub", so b.jpg is found under the alias and sub is then skipped as
    // already walked. Naming top a second time adds nothing.
    EXPECT_EQ(Relative(walk.files, dir.path()), (std::vector<std::string>{"top/a.jpg", "top/alias/b.jpg"}));
}
#endif

#ifndef _WIN32 // POSIX permissions
TEST(FolderWalkTest, UnreadableFolderIsReportedAndTheWalkGoesOn)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind root";
    TempDir dir;
    Touch(dir / "locked/a.jpg");
    Touch(dir / "open/b.jpg");
    fs::permissions(dir / "locked", fs::perms::none);
    WalkResult walk = CollectPhotoFiles({dir.path()});
    // Rights are given back before the assertions, because a failing ASSERT leaves the test at
    // once and the folder would stay locked.
    fs::permissions(dir / "locked", fs::perms::owner_all);

    ASSERT_EQ(walk.errors.size(), 1u);
    EXPECT_EQ(walk.errors[0], PathText(dir / "locked") + ": cannot read folder (Permission denied)");
    EXPECT_EQ(Relative(walk.files, dir.path()), (std::vector<std::string>{"open/b.jpg"}));
}
#endif

TEST(OutputStemsTest, LaterPhotosWithATakenStemGetANumber)
{
    // The second and fourth photos share the stem x and become x_2 and x_3. The last photo's own
    // stem is x_2, which is already given out, so it gets a number of its own: x_2_2.
    EXPECT_EQ(OutputStems({"a/x.jpg", "b/x.JPG", "c/y.jpeg", "d/x.jpeg", "e/x_2.jpg"}),
              (std::vector<std::string>{"x", "x_2", "y", "x_3", "x_2_2"}));
}

} // namespace
} // namespace pravik
