/*
 * Pins the text that explains a rejection, and checks that the face sizes it recommends match the
 * rule that is applied. Results are filled in by hand, so no image is decoded and no face detector
 * runs. The expected strings fix the rounding as well as the wording, and a sweep over photo sizes
 * compares the recommended ranges with CheckFaceProportions.
 */
#include "check/RejectionDetails.h"
#include "check/FaceRules.h"

#include <gtest/gtest.h>

namespace {

using namespace pravik;

// The photo is allocated without setting its pixels, so expectations may rest on its size alone.
// The size is given width first: the default has 300 columns and 400 rows.
CheckResult Rejected(Verdict verdict, cv::Size photo = {300, 400})
{
    CheckResult result;
    result.verdict = verdict;
    result.photo = cv::Mat(photo, CV_8UC3);
    return result;
}

CheckResult WithFace(Verdict verdict, cv::Rect face)
{
    CheckResult result = Rejected(verdict);
    result.faceCount = 1;
    result.face = face;
    return result;
}

TEST(RejectionDetails, FiguresOfEachRule)
{
    CheckResult size = Rejected(Verdict::Size);
    size.bytes = 40000;
    // Only the width breaks the rule here, as 300 rows are more than the 254 needed.
    CheckResult small = Rejected(Verdict::MinSize, {180, 300});
    CheckResult grey = Rejected(Verdict::Background);
    grey.backgroundShare = 12.34;
    CheckResult justShort = Rejected(Verdict::Background);
    justShort.backgroundShare = 19.99;
    CheckResult noFace = Rejected(Verdict::NoFace);
    noFace.faceCount = 0;
    CheckResult twoFaces = Rejected(Verdict::MultipleFaces);
    twoFaces.faceCount = 2;

    struct Case {
        const char* name;
        CheckResult result;
        std::string details;
    };
    // Figures are rounded away from the bound they miss, so that a rejected value never reads as a
    // passing one. 19.99 % is shown as 19.9 and not 20.0, 98 of 300 pixels (32.67 %) as 32.6, and
    // 226 of 300 (75.33 %) as 75.4. The 40000 bytes must shrink by 40000 - 31744 + 1 = 8257,
    // because the limit itself is too large.
    const Case cases[] = {
        {"size", size, "文件大小：40000 字节，须小于 31744 字节，需至少减少 8257 字节。"},
        {"pixels", small, "照片尺寸：180 × 300 像素，至少需要 190 × 254 像素。"},
        {"background", grey, "白色背景占比：12.3%，至少需要 20%。"},
        {"background just short", justShort, "白色背景占比：19.9%，至少需要 20%。"},
        {"no face", noFace, "检测到的人脸：0 张，须恰好 1 张。"},
        {"two faces", twoFaces, "检测到的人脸：2 张，须恰好 1 张。"},
        {"face too narrow", WithFace(Verdict::FaceWidth, {0, 0, 98, 120}),
         "脸部宽度：98 像素，为照片宽度（300 像素）的 32.6%，要求 33%～75%。\n"
         "脸部高度：120 像素，为照片高度（400 像素）的 30.0%，要求 20%～57%。\n"
         "要通过检测，脸部宽度应为 99～225 像素。"},
        {"face too wide", WithFace(Verdict::FaceWidth, {0, 0, 226, 120}),
         "脸部宽度：226 像素，为照片宽度（300 像素）的 75.4%，要求 33%～75%。\n"
         "脸部高度：120 像素，为照片高度（400 像素）的 30.0%，要求 20%～57%。\n"
         "要通过检测，脸部宽度应为 99～225 像素。"},
        {"face too tall", WithFace(Verdict::FaceHeight, {0, 0, 150, 229}),
         "脸部宽度：150 像素，为照片宽度（300 像素）的 50.0%，要求 33%～75%。\n"
         "脸部高度：229 像素，为照片高度（400 像素）的 57.3%，要求 20%～57%。\n"
         "要通过检测，脸部高度应为 80～228 像素。"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RejectionDetails(c.result), c.details) << c.name;
}

// Files that cannot be read, the library, the cascade, the working file: no figures to give.
TEST(RejectionDetails, NoneOutsideThePhotoRules)
{
    // Each result carries a photo of valid size, so the empty text comes from the verdict and not
    // from a lack of figures.
    for (Verdict verdict :
         {Verdict::Open, Verdict::Seek, Verdict::Read, Verdict::Load, Verdict::Signature, Verdict::Cascade,
          Verdict::LibraryError, Verdict::WorkingFile, Verdict::ExportSize, Verdict::PassMark, Verdict::Pass})
        EXPECT_EQ(RejectionDetails(Rejected(verdict)), "") << VerdictName(verdict);
}

// The sides the details say would pass are exactly those the rule lets through.
TEST(RejectionDetails, NeededFaceSidesAgreeWithTheRule)
{
    for (int side = 190; side <= 3000; ++side) {
        const SideRange widths = AllowedFaceWidths(side);
        const SideRange heights = AllowedFaceHeights(side);
        // Probes both ends of the range and the first value outside each: for a side of 300 these
        // are 98, 99, 225 and 226.
        for (int face : {widths.min - 1, widths.min, widths.max, widths.max + 1}) {
            const bool inside = face >= widths.min && face <= widths.max;
            // The face is 300 of 1000 pixels high, 30 %, which the height rule allows, so only the
            // width decides.
            EXPECT_EQ(CheckFaceProportions({side, 1000}, {0, 0, face, 300}) != Verdict::FaceWidth, inside)
                << "photo width " << side << ", face " << face;
        }
        for (int face : {heights.min - 1, heights.min, heights.max, heights.max + 1}) {
            const bool inside = face >= heights.min && face <= heights.max;
            // A width of 500 in 1000 is 50 % and passes, which leaves the height as the only
            // reason for another verdict.
            EXPECT_EQ(CheckFaceProportions({1000, side}, {0, 0, 500, face}) == Verdict::Pass, inside)
                << "photo height " << side << ", face " << face;
        }
    }
}

} // namespace
