#include "AtomicFile.h"
#include "ExportLayout.h"
#include "TestFiles.h"
#include "WorkingJpeg.h"

#include <opencv2/imgcodecs.hpp>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

using namespace pravik;
using namespace pravik::test;

cv::Mat Noise(int width, int height)
{
    cv::Mat noise(height, width, CV_8UC3);
    cv::randu(noise, 0, 256);
    return noise;
}

TEST(WorkingJpeg, DefaultSettingsWhenTheExportFits)
{
    cv::Mat photo = Solid(295, 413, {200, 180, 160});
    auto jpeg = EncodeWorkingJpeg(photo);
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(*jpeg, Encode(photo));
}

TEST(WorkingJpeg, LowerQualityUntilTheExportPassesTheSizeRule)
{
    cv::Mat photo = Noise(295, 413);
    ASSERT_GE(Encode(photo).size() + PASS_MARK.size(), kPhotoFileSizeLimit) << "fixture must not fit";
    auto jpeg = EncodeWorkingJpeg(photo);
    ASSERT_TRUE(jpeg);
    EXPECT_LT(jpeg->size() + PASS_MARK.size(), kPhotoFileSizeLimit);
    EXPECT_EQ(cv::imdecode(*jpeg, cv::IMREAD_COLOR).size(), photo.size());
}

TEST(WorkingJpeg, NothingWhenEvenTheLowestQualityIsTooLarge)
{
    EXPECT_FALSE(EncodeWorkingJpeg(Noise(2000, 2000)));
}

TEST(AtomicFile, ReplacesTheTargetWhole)
{
    TempDir dir;
    WriteBytes(dir / "target", Bytes(5000, 'x'));
    ::chmod((dir / "target").c_str(), 0640);
    Bytes head = {1, 2, 3};
    Bytes tail = {4, 5};
    ASSERT_TRUE(WriteFileAtomically(dir / "target", {head, tail}).ok);
    EXPECT_EQ(ReadBytes(dir / "target"), (Bytes{1, 2, 3, 4, 5}));
    struct stat status {};
    ::stat((dir / "target").c_str(), &status);
    EXPECT_EQ(status.st_mode & 0777, 0640u) << "an existing file keeps its permissions";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "no temporary left";
}

TEST(AtomicFile, FailureLeavesNothingBehind)
{
    TempDir dir;
    Bytes bytes = {1};
    WriteOutcome outcome = WriteFileAtomically(dir / "no-such-folder" / "target", {bytes});
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error, ENOENT);

    std::filesystem::create_directory(dir / "folder");
    EXPECT_FALSE(WriteFileAtomically(dir / "folder", {bytes}).ok) << "a folder is not replaced";
    EXPECT_TRUE(std::filesystem::is_directory(dir / "folder"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

} // namespace
