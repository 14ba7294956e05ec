// The export folder may not lie among the photos to check, however Windows lets the user spell the
// folder: another case, a trailing dot, forward slashes, the \\?\ prefix. The outputs' names are
// ones Windows takes as distinct files.
#include "cli/OutputNames.h"
#include "cli/OutputPlaces.h"
#include "files/PathText.h"
#include "tests/check/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>

namespace {

using namespace pravik;
using namespace pravik::test;
namespace fs = std::filesystem;

std::wstring Lower(std::wstring text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
    return text;
}

std::optional<std::string> ExportRefusal(const fs::path& exportDir, const fs::path& argument)
{
    CommandLine command;
    command.arguments = {argument};
    command.options.exportDir = exportDir;
    return RefuseOutputs(command, {argument});
}

TEST(WindowsOutputPlacesTest, EverySpellingOfTheFolderToCheckIsRefusedAsTheExportFolder)
{
    TempDir dir;
    const fs::path photos = dir / "Photos";
    fs::create_directory(photos);
    WriteBytes(photos / "me.jpg", {1, 2, 3});
    const std::wstring name = photos.native();
    std::wstring slashes = name;
    std::replace(slashes.begin(), slashes.end(), L'\\', L'/');

    for (const std::wstring& spelling : {name, Lower(name), name + L".", name + L"\\", slashes,
                                         L"\\\\?\\" + name, L"\\\\?\\" + Lower(name)}) {
        SCOPED_TRACE(PathText(spelling));
        const auto inside = ExportRefusal(fs::path(spelling) / "out", photos);
        ASSERT_TRUE(inside);
        EXPECT_NE(inside->find("is inside the folder to check"), std::string::npos) << *inside;
        const auto same = ExportRefusal(spelling, photos);
        ASSERT_TRUE(same);
        EXPECT_NE(same->find("is inside the folder to check"), std::string::npos) << *same;
        const auto holds = ExportRefusal(spelling, photos / "me.jpg");
        ASSERT_TRUE(holds);
        EXPECT_NE(holds->find("holds the photo to check"), std::string::npos) << *holds;
    }
    // The photo named through the prefix, and a folder beside the photos that is not them.
    EXPECT_TRUE(ExportRefusal(photos, L"\\\\?\\" + name + L"\\me.jpg"));
    EXPECT_FALSE(ExportRefusal(dir / "Photos2", photos));
    EXPECT_FALSE(ExportRefusal(dir / "Photos2", photos / "me.jpg"));
}

TEST(WindowsOutputNamesTest, StemsDifferInCaseAndNameNoDevice)
{
    EXPECT_EQ(OutputStems({"a/Photo.jpg", "b/PHOTO.jpg", "c/photo.JPG", PathFromText("d/照片.jpg"),
                           PathFromText("e/照片.JPEG")}),
              (std::vector<std::string>{"Photo", "PHOTO_2", "photo_3", "照片", "照片_2"}));
    EXPECT_EQ(OutputStems({"CON.jpg", "nul.jpg", "Aux.jpg", "com1.jpg", "LPT9.jpg", "nul.tar.jpg",
                           "CONSOLE.jpg", "COM10.jpg", "LPT0.jpg"}),
              (std::vector<std::string>{"CON_", "nul_", "Aux_", "com1_", "LPT9_", "nul.tar_", "CONSOLE",
                                        "COM10", "LPT0"}));
}

} // namespace
