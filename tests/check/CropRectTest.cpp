/*
 * Checks ComputeCropRect in two ways. A table pins the exact crop for each named situation,
 * rounding included, and a sweep over faces that may lie partly or wholly outside the photo checks
 * only the bounds. Both hold the crop to the same rule: it never leaves the photo.
 */
#include "check/CropRect.h"

#include <gtest/gtest.h>

namespace {

struct CropCase {
    const char* what;
    cv::Size photo;
    cv::Rect face;
    cv::Rect crop;
};

// GoogleTest finds this by its name and prints the case's description instead of its raw bytes.
void PrintTo(const CropCase& c, std::ostream* os)
{
    *os << c.what;
}

class CropRectTest : public testing::TestWithParam<CropCase> { };

TEST_P(CropRectTest, PlacesTheBoxInsideThePhoto)
{
    const CropCase& c = GetParam();
    // The bounds are checked besides the exact crop, so a wrong expectation in the table that
    // leaves the photo shows up too.
    cv::Rect crop = pravik::ComputeCropRect(c.photo, c.face.x, c.face.y, c.face.width, c.face.height);
    EXPECT_EQ(crop, c.crop) << c.what;
    EXPECT_GE(crop.x, 0);
    EXPECT_GE(crop.y, 0);
    EXPECT_LE(crop.x + crop.width, c.photo.width);
    EXPECT_LE(crop.y + crop.height, c.photo.height);
}

// Refitted corner crops keep 5:7 within the photo. At 480 by 640 the height limits: 640 x 5 / 7 =
// 457.1, so 457 by 640. At 400 by 600 the width limits: 400 x 7 / 5 = 560. The two T cases differ
// by one pixel in the face's y, yet give 714 by 1000 and 590 by 425. The centre cases round halves
// to the even number: 400 + 201 / 2 = 500.5 goes to 500, and 501.5 to 502.
INSTANTIATE_TEST_SUITE_P(
    Cases, CropRectTest,
    testing::Values(
        CropCase{"corner, box fits", {400, 600}, {5, 5, 60, 60}, {0, 0, 295, 413}},
        CropCase{"corner refit, photo wider", {480, 640}, {20, 20, 200, 200}, {0, 0, 457, 640}},
        CropCase{"corner refit, photo not wider", {400, 600}, {20, 20, 150, 150}, {0, 0, 400, 560}},
        CropCase{"corner refit, smallest photo", {190, 254}, {40, 60, 80, 80}, {0, 0, 181, 254}},
        CropCase{"corner refit, photo exactly 5:7", {295, 413}, {60, 80, 120, 120}, {0, 0, 295, 413}},
        CropCase{"left edge", {600, 1000}, {10, 300, 200, 150}, {0, 150, 590, 619}},
        CropCase{"left edge, bottom moved up", {600, 700}, {10, 300, 200, 150}, {0, 81, 590, 619}},
        CropCase{"top edge", {1000, 700}, {400, 20, 200, 150}, {286, 0, 590, 619}},
        CropCase{"top edge, right edge moved in", {358, 441}, {98, 121, 160, 160}, {0, 0, 358, 441}},
        CropCase{"inside", {1000, 1000}, {400, 300, 200, 150}, {286, 150, 590, 619}},
        CropCase{"both edges moved, no refit", {1000, 1000}, {700, 700, 200, 150}, {410, 381, 590, 619}},
        CropCase{"edge refit, box wider", {480, 640}, {160, 200, 160, 160}, {8, 0, 457, 640}},
        CropCase{"edge refit, box not wider", {413, 626}, {123, 437, 168, 142}, {0, 40, 413, 578}},
        CropCase{"right edge moved in, edge refit", {1000, 1400}, {558, 468, 361, 291}, {0, 177, 1000, 1223}},
        CropCase{"edge refit, box exactly 5:7", {600, 800}, {29, 100, 50, 50}, {0, 50, 600, 750}},
        CropCase{"T = -0.5 truncates to 0", {1000, 1000}, {400, 102, 200, 103}, {286, 0, 714, 1000}},
        CropCase{"T = -2.5 truncates to -2", {1000, 1000}, {400, 101, 200, 103}, {286, 0, 590, 425}},
        CropCase{"centre 500.5 rounds to 500", {1000, 1000}, {400, 300, 201, 150}, {284, 150, 592, 619}},
        CropCase{"centre 501.5 rounds to 502", {1000, 1000}, {401, 300, 201, 150}, {286, 150, 592, 619}},
        // Integer and double forms of the corner part at large faces.
        CropCase{"corner in integers at Wf = 1900",
                 {7000, 8000},
                 {2000, 3000, 1900, 1900},
                 {917, 153, 5605, 7847}}));

// Tries 3 photos with 5 x 5 positions and 4 sides, 300 in all. Assertions end the test at the
// first bad crop instead of reporting hundreds.
TEST(CropRect, StaysInsideForFacesBeyondThePhoto)
{
    for (cv::Size photo : {cv::Size(190, 254), cv::Size(360, 480), cv::Size(1000, 700)})
        for (int x : {-500, -1, 0, 37, 999})
            for (int y : {-500, -1, 0, 41, 999})
                for (int side : {1, 60, 200, 900}) {
                    cv::Rect crop = pravik::ComputeCropRect(photo, x, y, side, side);
                    ASSERT_GE(crop.x, 0);
                    ASSERT_GE(crop.y, 0);
                    ASSERT_LE(crop.br().x, photo.width);
                    ASSERT_LE(crop.br().y, photo.height);
                    // The least crop is what the smallest photo here gives, 190 by 254: 254 x 5 /
                    // 7 = 181.4, so 181 by 254.
                    ASSERT_GE(crop.width, 181);
                    ASSERT_GE(crop.height, 254);
                }
}

} // namespace
