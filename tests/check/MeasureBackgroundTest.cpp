/*
 * Checks the background share and the map of visited pixels on synthetic photos whose half-size
 * copy is known pixel for pixel. Cases paint rows at half size, SmallestPhoto doubles them, and
 * the parameterised test compares the measured percentage with one worked out by hand. Two further
 * tests read the visits map instead, to see which rows are scanned and where a scan stops within a
 * row.
 */
#include "check/MeasureBackground.h"
#include "tests/check/TestFiles.h"

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <functional>

namespace {

using pravik::test::Solid;

const cv::Vec3b kWhite(255, 255, 255);
// Its value of 40 lies far below the 221 that background needs, so each such pixel counts as a
// miss.
const cv::Vec3b kDark(40, 40, 40);

// A photo twice the size of `half` in uniform 2 x 2 blocks: its half-size copy is `half` exactly,
// so each test can say pixel by pixel what the scan sees.
cv::Mat FromHalf(const cv::Mat& half)
{
    cv::Mat photo;
    cv::resize(half, photo, half.size() * 2, 0, 0, cv::INTER_NEAREST);
    return photo;
}

// A 190 x 254 photo (95 x 127 half, 95 rows scanned, split at 47), white, painted per row.
cv::Mat SmallestPhoto(const std::function<void(cv::Vec3b* row, int r)>& paint)
{
    // Starts all white, so a painter touches just what should differ. It is called for all 127
    // rows, including the 32 below the scanned area.
    cv::Mat half(127, 95, CV_8UC3, cv::Scalar::all(255));
    for (int r = 0; r < half.rows; ++r)
        paint(half.ptr<cv::Vec3b>(r), r);
    return FromHalf(half);
}

void Darken(cv::Vec3b* row, std::initializer_list<int> columns)
{
    for (int c : columns)
        row[c] = kDark;
}

// The right scan starts at column 94: five dark pixels there end it at once.
void BlockRightScan(cv::Vec3b* row)
{
    // With nothing counted from the right, a case's share comes from the left scan alone and can
    // be worked out from its dark columns.
    Darken(row, {90, 91, 92, 93, 94});
}

// The photo is a function, so the image is built when its test runs and not while the cases are
// being registered.
struct ShareCase {
    const char* what;
    std::function<cv::Mat()> photo;
    double share;
};

// GoogleTest finds this through the argument's namespace and prints the case's name in place of
// its raw bytes.
void PrintTo(const ShareCase& c, std::ostream* os)
{
    *os << c.what;
}

class MeasureBackgroundTest : public testing::TestWithParam<ShareCase> { };

TEST_P(MeasureBackgroundTest, Share)
{
    EXPECT_DOUBLE_EQ(pravik::MeasureBackground(GetParam().photo()), GetParam().share) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MeasureBackgroundTest,
    testing::Values(ShareCase{"all white", [] { return Solid(190, 254); }, 100.0},
                    ShareCase{"first five pixels of every scan dark",
                              [] {
                                  return SmallestPhoto([](cv::Vec3b* row, int) {
                                      Darken(row, {0, 1, 2, 3, 4});
                                      BlockRightScan(row);
                                  });
                              },
                              0.0},
                    ShareCase{"1805 of 9025 is exactly the threshold",
                              [] {
                                  // Columns 0 to 18 count before five misses in a row end the left
                                  // scan: 19 x 95 rows = 1805, and 1805 of 9025 is 20 percent.
                                  return SmallestPhoto([](cv::Vec3b* row, int) {
                                      Darken(row, {19, 20, 21, 22, 23});
                                      BlockRightScan(row);
                                  });
                              },
                              20.0},
                    ShareCase{"1804 of 9025 falls short",
                              [] {
                                  // In row 0 the extra dark pixel is the first miss, so the scan
                                  // ends at column 22 with 18 counted: 18 + 94 x 19 = 1804.
                                  return SmallestPhoto([](cv::Vec3b* row, int r) {
                                      Darken(row, {19, 20, 21, 22, 23});
                                      BlockRightScan(row);
                                      if (r == 0)
                                          row[0] = kDark;
                                  });
                              },
                              1804 * 100.0 / 9025},
                    ShareCase{"four misses are passed over",
                              [] {
                                  // The left scan covers columns 0 to 46. Four misses do not end
                                  // it, so 47 - 4 = 43 pixels count in each row.
                                  return SmallestPhoto([](cv::Vec3b* row, int) {
                                      Darken(row, {3, 10, 20, 30});
                                      BlockRightScan(row);
                                  });
                              },
                              43 * 95 * 100.0 / 9025},
                    ShareCase{"the fifth miss ends the scan",
                              [] {
                                  // The fifth miss, at column 40, ends the scan: of the 40 columns
                                  // before it four were misses, which leaves 36. The misses need
                                  // not be adjacent.
                                  return SmallestPhoto([](cv::Vec3b* row, int) {
                                      Darken(row, {3, 10, 20, 30, 40});
                                      BlockRightScan(row);
                                  });
                              },
                              36 * 95 * 100.0 / 9025},
                    ShareCase{"a dark bottom quarter is never read",
                              [] {
                                  // Rows 95 to 126 lie below the scanned area; were they read, the
                                  // share would drop below 100.
                                  return SmallestPhoto([](cv::Vec3b* row, int r) {
                                      if (r >= 95)
                                          std::fill(row, row + 95, kDark);
                                  });
                              },
                              100.0},
                    ShareCase{"a white bottom quarter is never read",
                              [] {
                                  return SmallestPhoto([](cv::Vec3b* row, int r) {
                                      if (r < 95)
                                          std::fill(row, row + 95, kDark);
                                  });
                              },
                              0.0},
                    // Saturation 30 and value 221 are the last background values; hue plays no part.
                    ShareCase{"pale colour, saturation 30",
                              [] {
                                  // Saturation is (221 - 195) x 255 / 221 = 30 exactly, on
                                  // OpenCV's scale of 0 to 255.
                                  return Solid(190, 254, {221, 195, 195});
                              },
                              100.0},
                    ShareCase{"pale colour, saturation 31",
                              [] {
                                  // One level lower gives 27 x 255 / 221 = 31.15, which rounds to
                                  // 31.
                                  return Solid(190, 254, {221, 194, 194});
                              },
                              0.0},
                    ShareCase{"pale colour of another hue",
                              [] {
                                  return Solid(190, 254, {195, 221, 195});
                              },
                              100.0},
                    ShareCase{"grey, value 221",
                              [] {
                                  // Grey has saturation 0, so value alone decides this case and
                                  // the next.
                                  return Solid(190, 254, {221, 221, 221});
                              },
                              100.0},
                    ShareCase{"grey, value 220",
                              [] {
                                  return Solid(190, 254, {220, 220, 220});
                              },
                              0.0}));

TEST(MeasureBackground, HalfSizeAndScannedRowsRoundHalvesToEven)
{
    struct Case {
        cv::Size photo;
        cv::Size half;
        int rows;
    };
    // 295 / 2 = 147.5 goes up to 148, but 413 / 2 = 206.5 goes down to 206, and three quarters of
    // 206 is 154.5, hence 154 rows. Likewise 191 / 2 = 95.5 and 193 / 2 = 96.5 both give 96.
    // Rounding halves up or down throughout would fail one of these.
    for (const Case& c : {Case{{190, 254}, {95, 127}, 95}, Case{{295, 413}, {148, 206}, 154},
                          Case{{191, 255}, {96, 128}, 96}, Case{{193, 255}, {96, 128}, 96}}) {
        cv::Mat visits;
        pravik::MeasureBackground(Solid(c.photo.width, c.photo.height), &visits);
        EXPECT_EQ(visits.size(), c.half) << c.photo;
        // A white photo has no misses, so the two scans together reach each column of the last
        // scanned row. The row after it must be untouched, which pins the row count from both
        // sides.
        EXPECT_EQ(cv::countNonZero(visits.row(c.rows - 1)), c.half.width) << c.photo;
        EXPECT_EQ(cv::countNonZero(visits.rowRange(c.rows, visits.rows)), 0) << c.photo;
    }
}

TEST(MeasureBackground, VisitsShowWhereEachScanStopped)
{
    cv::Mat visits;
    pravik::MeasureBackground(SmallestPhoto([](cv::Vec3b* row, int) {
                                  Darken(row, {19, 20, 21, 22, 23});
                                  BlockRightScan(row);
                              }),
                              &visits);
    // The rows are painted alike, so any scanned row would serve.
    const unsigned char* row = visits.ptr<unsigned char>(10);
    EXPECT_EQ(row[18], pravik::kBackground);
    // The miss that ends the scan is itself marked; the pixel after it is not.
    EXPECT_EQ(row[23], pravik::kMiss);
    EXPECT_EQ(row[24], pravik::kNotVisited);
    // The right scan runs from column 94 down to its fifth miss at 90, so 89 stays unvisited
    // although it is white.
    EXPECT_EQ(row[89], pravik::kNotVisited);
    EXPECT_EQ(row[90], pravik::kMiss);
}

} // namespace
