/*
 * Reads single pixels back from the picture that explains a verdict and compares them with the
 * colours the check's figures call for. Explain runs the real check on a file, scans the
 * background again for its map when a share was measured, then lays out and draws the picture. The
 * tests use that same layout to turn photo coordinates into canvas ones, and take the allowed
 * ranges from the rule constants, so a changed limit moves the expected marks with it.
 */
#include "report/explain/ExplanationImage.h"
#include "check/CheckSequence.h"
#include "check/FaceRules.h"
#include "check/MeasureBackground.h"
#include "check/PhotoRules.h"
#include "report/explain/TextPainter.h"
#include "tests/check/TestFiles.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

namespace pravik {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Converts a drawing colour to the image's pixel type, in the same blue, green, red order, so that
// the two can be compared exactly.
cv::Vec3b Colour(const cv::Scalar& bgr)
{
    return {static_cast<uchar>(bgr[0]), static_cast<uchar>(bgr[1]), static_cast<uchar>(bgr[2])};
}

// Keeps the result together with what was drawn from it. The map in visits stays empty when the
// check ended before a background share was measured, so tests must look before indexing it.
struct Explained {
    CheckResult result;
    cv::Mat visits;
    ExplanationLayout layout;
    cv::Mat image;

    // Takes a point on the canvas, not on the photo. Release builds of OpenCV do not check the
    // bounds, so the point must lie inside the image.
    cv::Vec3b At(cv::Point p) const { return image.at<cv::Vec3b>(p); }
};

Explained Explain(const fs::path& file)
{
    Explained e;
    CheckOptions options;
    options.cascadePath = test::InstalledCascade();
    e.result = RunCheckSequence(file, options);
    // The check's result carries the share but the drawing also needs the map, so the scan is
    // repeated on the decoded photo to fill it.
    if (e.result.backgroundShare)
        MeasureBackground(e.result.photo, &e.visits);
    // DrawExplanation is not given a layout, so this one has to be made from the same inputs;
    // otherwise the tests would look for the marks in the wrong places. The second argument
    // decides whether room is kept for words.
    e.layout = LayoutExplanation(e.result.photo.size(), TextPainter::Borrow()->DrawsChinese());
    e.image = DrawExplanation(e.result, e.visits, file.filename().string());
    return e;
}

// The test portrait with white added around it, which changes the face's share of the photo.
fs::path Padded(const TempDir& dir, const std::string& name, int sides, int topAndBottom)
{
    cv::Mat photo = cv::imread(test::TestPhotograph("id_white_01.jpg").string());
    cv::copyMakeBorder(photo, photo, topAndBottom, topAndBottom, sides, sides, cv::BORDER_CONSTANT,
                       cv::Scalar::all(255));
    std::vector<unsigned char> jpeg;
    // Without the lower quality, the added border could push the file over the size rule, which
    // would reject it before the face is measured.
    cv::imencode(".jpg", photo, jpeg, {cv::IMWRITE_JPEG_QUALITY, 70}); // under the size limit
    test::WriteBytes(dir / name, jpeg);
    return dir / name;
}

class ExplanationImageTest : public ::testing::Test {
protected:
    TempDir m_dir;
};

TEST_F(ExplanationImageTest, LayoutScalesThePhotoToAReadableSizeAndFitsEverythingOnTheCanvas)
{
    const ExplanationLayout layout = LayoutExplanation({360, 480}, true);
    // The height sets the scale here: 640 / 480 is 4/3, so 360 x 480 becomes 480 x 640.
    EXPECT_DOUBLE_EQ(layout.scale, 640.0 / 480);
    EXPECT_EQ(layout.photo.size(), cv::Size(480, 640));
    const cv::Rect canvas({0, 0}, layout.canvas);
    // The intersection equals the part only if the part lies wholly on the canvas.
    for (const cv::Rect& part :
         {layout.banner, layout.photo, layout.heightRuler, layout.widthRuler, layout.text})
        EXPECT_EQ(part & canvas, part);
    EXPECT_TRUE((layout.photo & layout.widthRuler).empty());
    EXPECT_TRUE((layout.photo & layout.heightRuler).empty());

    // For a wide photo the width sets the scale: 560 / 2000 is 0.28, and 500 rows shrink to 140.
    const ExplanationLayout wide = LayoutExplanation({2000, 500}, true);
    EXPECT_EQ(wide.photo.width, 560);
    EXPECT_EQ(wide.photo.height, 140);

    // Without words the canvas holds no empty band for them, below or beside the rulers.
    const ExplanationLayout bare = LayoutExplanation({360, 480}, false);
    EXPECT_EQ(bare.photo, layout.photo);
    EXPECT_TRUE(bare.text.empty());
    // The canvas ends 16 pixels beyond the right edge of one ruler and the lower edge of the
    // other.
    EXPECT_EQ(bare.canvas, cv::Size(bare.heightRuler.br().x, bare.widthRuler.br().y) + cv::Size(16, 16));
}

TEST_F(ExplanationImageTest, PassShowsFaceCropAndRulersWhereTheFiguresSay)
{
    const Explained e = Explain(test::TestPhotograph("id_white_01.jpg"));
    ASSERT_EQ(e.result.verdict, Verdict::Pass);
    EXPECT_EQ(e.image.size(), e.layout.canvas);
    const cv::Rect face = *e.result.face;
    const cv::Rect crop = *e.result.crop;
    const int W = e.result.photo.cols;
    const int H = e.result.photo.rows;

    // Half way down the left edge the probe is clear of the corners of the outline.
    EXPECT_EQ(e.At(e.layout.ToCanvas({double(face.x), face.y + face.height / 2.0})), Colour(kFaceColour));
    // The bottom given by br() is one past the last row, so the probe steps one canvas pixel back
    // up to land on the line.
    EXPECT_EQ(e.At(e.layout.ToCanvas({face.x + face.width / 2.0, double(crop.br().y)}) - cv::Point(0, 1)),
              Colour(kCropColour));

    // Width ruler: the face bar spans the face, the band the allowed widths from the face's left edge.
    const int barY = e.layout.widthRuler.y + 15;
    // The offsets 15 and 29 are where the bar and the band are looked for inside a ruler. They are
    // repeated for the height ruler and in the narrow-face test, so moving either mark in the
    // drawing means changing them in each place.
    const int bandY = e.layout.widthRuler.y + 29;
    EXPECT_EQ(e.At({e.layout.ToCanvasX(face.x + 1), barY}), Colour(kFaceColour));
    // The probes keep a pixel or two away from the exact end, on either side, to leave room for
    // rounding when photo coordinates are scaled.
    EXPECT_EQ(e.At({e.layout.ToCanvasX(face.br().x - 2), barY}), Colour(kFaceColour));
    EXPECT_NE(e.At({e.layout.ToCanvasX(face.br().x + 2), barY}), Colour(kFaceColour));
    // The band begins at the face's left edge plus the smallest allowed share of the photo's
    // width. Two photo pixels to the right must be inside it and two to the left outside.
    EXPECT_EQ(e.At({e.layout.ToCanvasX(face.x + kFaceWidthPercent.MinFraction() * W + 2), bandY}),
              Colour(kAllowedColour));
    EXPECT_NE(e.At({e.layout.ToCanvasX(face.x + kFaceWidthPercent.MinFraction() * W - 2), bandY}),
              Colour(kAllowedColour));

    const int barX = e.layout.heightRuler.x + 15;
    const int bandX = e.layout.heightRuler.x + 29;
    EXPECT_EQ(e.At({barX, e.layout.ToCanvasY(face.y + 1)}), Colour(kFaceColour));
    EXPECT_NE(e.At({barX, e.layout.ToCanvasY(face.br().y + 2)}), Colour(kFaceColour));
    // On the height ruler the other end of the band is tested: the face's top plus the largest
    // allowed share of the photo's height.
    EXPECT_EQ(e.At({bandX, e.layout.ToCanvasY(face.y + kFaceHeightPercent.MaxFraction() * H - 2)}),
              Colour(kAllowedColour));
    EXPECT_NE(e.At({bandX, e.layout.ToCanvasY(face.y + kFaceHeightPercent.MaxFraction() * H + 2)}),
              Colour(kAllowedColour));
}

// The centre of a cell of the background map, on the canvas.
cv::Point CellOnCanvas(const Explained& e, int row, int col)
{
    // The map has its own grid, so one cell covers several photo pixels when the photo is larger.
    // Adding 0.5 aims at the middle of the cell: with 4 photo pixels to a cell, column 10 gives x
    // = 42.
    const double sx = static_cast<double>(e.result.photo.cols) / e.visits.cols;
    const double sy = static_cast<double>(e.result.photo.rows) / e.visits.rows;
    return e.layout.ToCanvas({(col + 0.5) * sx, (row + 0.5) * sy});
}

// Whether a canvas point lies under the outline drawn for a rectangle of the photo.
bool OnOutline(const Explained& e, const std::optional<cv::Rect>& rect, cv::Point p)
{
    if (!rect)
        return false;
    // The outer rectangle reaches 3 canvas pixels beyond the edge and the inner one starts 4
    // pixels within it. The ring between them is a margin wide enough to hold the drawn line.
    const cv::Rect outer(e.layout.ToCanvas(rect->tl()) - cv::Point(3, 3),
                         e.layout.ToCanvas(rect->br()) + cv::Point(3, 3));
    const cv::Rect inner(outer.tl() + cv::Point(7, 7), outer.br() - cv::Point(7, 7));
    return outer.contains(p) && !inner.contains(p);
}

TEST_F(ExplanationImageTest, BackgroundScanMarksMissesInRedAndTintsCountedPixels)
{
    // The first photograph must show misses and no counted cells, the second must show both.
    for (const char* name : {"id_lightgrey_bg_01.jpg", "id_white_01.jpg"}) {
        SCOPED_TRACE(name);
        const Explained e = Explain(test::TestPhotograph(name));
        ASSERT_FALSE(e.visits.empty());
        int misses = 0, counted = 0;
        for (int r = 40; r < 48; ++r) // above the face label
            for (int c = 0; c < e.visits.cols; ++c) {
                const cv::Point at = CellOnCanvas(e, r, c);
                // Outlines are painted over the cells, so a pixel there tells nothing about the
                // scan.
                if (OnOutline(e, e.result.crop, at) || OnOutline(e, e.result.face, at))
                    continue;
                const cv::Vec3b pixel = e.At(at);
                if (e.visits.at<uchar>(r, c) == kMiss) {
                    EXPECT_EQ(pixel, Colour(kMissColour)) << r << "," << c;
                    ++misses;
                } else if (e.visits.at<uchar>(r, c) == kBackground) {
                    // Counted cells are tinted, so their exact colour depends on the photo
                    // beneath. The test asks only that green, at index 1, exceeds red, at index 2,
                    // by more than 40.
                    EXPECT_GT(pixel[1], pixel[2] + 40) << r << "," << c;
                    ++counted;
                }
            }
        EXPECT_GT(misses, 0);
        // Finding counted cells in the white photograph also shows that the tint check above was
        // not passed over.
        EXPECT_EQ(counted > 0, std::string(name) == "id_white_01.jpg");
    }
}

TEST_F(ExplanationImageTest, EachKindOfFailureGetsARedBannerAndItsMarks)
{
    // The two flags tell whether the result holds a decoded photo and whether the face outline is
    // to be looked for.
    struct Case {
        fs::path file;
        Verdict verdict;
        bool photoShown;
        bool faceShown;
    };
    test::WriteBytes(m_dir / "damaged.jpg", {0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3, 4, 5, 6, 7, 8});
    // Size and Load end the check before there is a decoded photo, so the panel stays blank for
    // them. The padded portraits gain 340 columns or 800 rows of white, which shrinks the face's
    // share of that side without touching the face.
    const Case cases[] = {
        {test::TestPhotograph("edge_toolarge_file_01.jpg"), Verdict::Size, false, false},
        {m_dir / "damaged.jpg", Verdict::Load, false, false},
        {test::TestPhotograph("edge_toosmall_pixels_01.jpg"), Verdict::MinSize, true, false},
        {test::TestPhotograph("portrait_clock_bg_05.jpg"), Verdict::Background, true, false},
        {Padded(m_dir, "narrow.jpg", 170, 0), Verdict::FaceWidth, true, true},
        {Padded(m_dir, "short.jpg", 0, 400), Verdict::FaceHeight, true, true},
    };
    // The reject colour is sampled from one failed file, not named as a constant. The loop then
    // requires the same colour for each failure, and the last line requires another for a pass.
    const cv::Vec3b rejectBanner = Explain(m_dir / "damaged.jpg").At({2, 2});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.filename().string());
        const Explained e = Explain(c.file);
        ASSERT_EQ(e.result.verdict, c.verdict);
        EXPECT_EQ(e.image.size(), e.layout.canvas);
        EXPECT_EQ(e.At({2, 2}), rejectBanner);
        EXPECT_EQ(!e.result.photo.empty(), c.photoShown);
        if (!c.photoShown) {
            EXPECT_EQ(e.At(e.layout.photo.tl() + cv::Point(4, 4)), cv::Vec3b(235, 235, 235)); // the panel
        }
        if (c.faceShown) {
            const cv::Rect face = *e.result.face;
            // Drawing the face is expected even though its size is the reason for the rejection.
            EXPECT_EQ(e.At(e.layout.ToCanvas({double(face.x), face.y + face.height / 2.0})),
                      Colour(kFaceColour));
        }
    }
    EXPECT_NE(rejectBanner, Explain(test::TestPhotograph("id_white_01.jpg")).At({2, 2}));
}

// A file too large to be read has no picture: its length and the limit are drawn as two bars on
// one scale, the file's as long as the panel allows.
// A name sent to the service may hold any bytes; FreeType took one that begins with a NUL for no
// text at all, threw and leaked on every such request.
TEST_F(ExplanationImageTest, ANameThatBeginsWithANulIsDrawnWithoutIt)
{
    const Explained e = Explain(test::TestPhotograph("edge_toolarge_file_01.jpg"));
    // The explicit lengths keep the NUL inside the string: the two Chinese characters take six
    // bytes, and the NUL and the x make eight. The first name has nothing besides the NUL, and the
    // last has it in the middle.
    for (const std::string& name :
         {std::string("\0", 1), std::string("\0photo.jpg", 10), std::string("照片\0x", 8)})
        EXPECT_NO_THROW(DrawExplanation(e.result, e.visits, name));
}

TEST_F(ExplanationImageTest, ATooLargeFileIsDrawnAsItsLengthAgainstTheLimit)
{
    const Explained e = Explain(test::TestPhotograph("edge_toolarge_file_01.jpg"));
    ASSERT_EQ(e.result.verdict, Verdict::Size);
    const cv::Rect panel = e.layout.photo;
    // Finds the longest unbroken run of one exact colour in the rows of the panel. Another colour
    // sets the run back to 0, so scattered pixels of the same colour do not add up to a bar.
    auto barLength = [&](const cv::Scalar& colour) {
        int longest = 0;
        for (int y = panel.y; y < panel.br().y; ++y) {
            int run = 0;
            for (int x = panel.x; x < panel.br().x; ++x) {
                run = e.At({x, y}) == Colour(colour) ? run + 1 : 0;
                longest = std::max(longest, run);
            }
        }
        return longest;
    };
    const int file = barLength(kMissColour);
    const int limit = barLength(kAllowedColour);
    // Also guards the division below against a limit bar that was not found.
    ASSERT_GT(limit, 0);
    // With one scale for both bars, their lengths must stand in the same ratio as the byte counts.
    // A file of twice the limit would need a ratio between 1.95 and 2.05, which leaves room for
    // rounding to whole pixels.
    EXPECT_NEAR(static_cast<double>(file) / limit, static_cast<double>(e.result.bytes) / kPhotoFileSizeLimit,
                0.05);
    // The file's bar is the longer one and sets the scale, so it has to fill more than three
    // quarters of the panel's width.
    EXPECT_GT(file, panel.width * 3 / 4);
}

TEST_F(ExplanationImageTest, ARejectedFaceBarEndsOutsideTheAllowedBand)
{
    const Explained e = Explain(Padded(m_dir, "narrow.jpg", 170, 0));
    ASSERT_EQ(e.result.verdict, Verdict::FaceWidth);
    const cv::Rect face = *e.result.face;
    const int faceEnd = e.layout.ToCanvasX(face.br().x);
    // Bar and band both start from the face's left edge, so a face that is too narrow shows as a
    // gap between the end of the bar and the start of the band.
    const int bandStart = e.layout.ToCanvasX(face.x + kFaceWidthPercent.MinFraction() * e.result.photo.cols);
    EXPECT_LT(faceEnd, bandStart);
    // One pixel into the band and one past the bar confirm that the drawing, and not just the
    // computed positions, shows that gap.
    EXPECT_EQ(e.At({bandStart + 1, e.layout.widthRuler.y + 29}), Colour(kAllowedColour));
    EXPECT_NE(e.At({faceEnd + 1, e.layout.widthRuler.y + 15}), Colour(kFaceColour));
}

} // namespace
} // namespace pravik
