/*
 * Puts EncodeWorkingJpeg to the size limit: a flat photo must come out byte for byte as Encode
 * makes it, a noisy one smaller but with the same pixel dimensions, and a large noisy one not at
 * all.
 */
#include "check/PhotoRules.h"
#include "check/WorkingJpeg.h"
#include "files/ExportLayout.h"
#include "tests/check/TestFiles.h"

#include <opencv2/imgcodecs.hpp>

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
    // Noise compresses badly, so the default encoding plus the mark's bytes must reach the limit
    // here. Without this check the test could pass with no quality ever lowered.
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

} // namespace
