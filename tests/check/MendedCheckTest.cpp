/*
 * Compares the mended check with the plain check sequence on the same photo bytes. The options of
 * each call say which mendings are asked for, and the result carries the final verdict beside an
 * optional record of the mending. The tests cover a whitening that succeeds, one that is refused,
 * a call that asks for nothing, and a frame cut around a distant face.
 */
#include "check/MendedCheck.h"
#include "check/PhotoRules.h"
#include "tests/check/LargePhotos.h"

#include <gtest/gtest.h>

namespace {

using namespace pravik;
using namespace pravik::test;

CheckOptions CheckWithCascade()
{
    return {InstalledCascade(), nullptr};
}

TEST(MendedCheck, AWhitenedBackdropPassesEveryRule)
{
    if (!WhiteningAvailable())
        GTEST_SKIP() << "built without OpenCV's ximgproc";
    const Bytes photo = ReadBytes(TestPhotograph("id_lightgrey_bg_01.jpg"));
    // The photo has to fail on its background first, or the pass below would not show that
    // whitening made the difference.
    ASSERT_EQ(RunCheckSequence(photo, "p.jpg", CheckWithCascade()).verdict, Verdict::Background);
    const CheckResult result = RunMendedCheck(photo, "p.jpg", CheckWithCascade(), {.whiten = true});
    EXPECT_EQ(result.verdict, Verdict::Pass);
    ASSERT_TRUE(result.mending);
    EXPECT_TRUE(result.mending->backdrop);
    EXPECT_FALSE(result.mending->framed);
    EXPECT_GT(result.mending->changedShare, 10);
    EXPECT_LT(result.mending->jpeg.size(), kPhotoFileSizeLimit);
    // Whitening repaints pixels but keeps the photo's dimensions, as no frame was asked for.
    EXPECT_EQ(result.mending->after.size(), result.mending->before.size());
    // The same bytes again.
    EXPECT_EQ(RunMendedCheck(photo, "p.jpg", CheckWithCascade(), {.whiten = true}).mending->jpeg,
              result.mending->jpeg);
}

TEST(MendedCheck, ARefusalKeepsThePhotosOwnVerdict)
{
    if (!WhiteningAvailable())
        GTEST_SKIP() << "built without OpenCV's ximgproc";
    const Bytes photo = ReadBytes(TestPhotograph("portrait_clock_bg_05.jpg"));
    const CheckResult result =
        RunMendedCheck(photo, "p.jpg", CheckWithCascade(), {.frame = true, .whiten = true});
    // Compared with a plain run instead of a fixed verdict, since the refusal must leave the
    // outcome as it was.
    EXPECT_EQ(result.verdict, RunCheckSequence(photo, "p.jpg", CheckWithCascade()).verdict);
    ASSERT_TRUE(result.mending);
    ASSERT_TRUE(result.mending->whitenRefused);
    EXPECT_EQ(WhitenRefusalName(result.mending->whitenRefused->reason), "backdrop-not-plain");
    // A refusal is still recorded in `mending`, but nothing mended was used; when no mending is
    // asked for, the record itself is absent.
    EXPECT_FALSE(result.mending->Used());
}

TEST(MendedCheck, NothingIsMendedUnasked)
{
    const Bytes photo = ReadBytes(TestPhotograph("id_lightgrey_bg_01.jpg"));
    const CheckResult result = RunMendedCheck(photo, "p.jpg", CheckWithCascade(), {});
    EXPECT_EQ(result.verdict, Verdict::Background);
    EXPECT_FALSE(result.mending);
}

TEST(MendedCheck, ADistantFaceIsFramedFromTheFullPhotoBeforePreparing)
{
    const Bytes photo = DistantPortrait("id_white_01.jpg");
    ASSERT_GE(photo.size(), kPhotoFileSizeLimit); // so that only a prepared check can take it
    const CheckResult plain = RunMendedCheck(photo, "p.jpg", CheckWithCascade(), {.prepare = true});
    // Preparing alone leaves the face too narrow, so the pass below is owed to the frame.
    EXPECT_EQ(plain.verdict, Verdict::FaceWidth);
    const CheckResult framed =
        RunMendedCheck(photo, "p.jpg", CheckWithCascade(), {.frame = true, .prepare = true});
    EXPECT_EQ(framed.verdict, Verdict::Pass);
    ASSERT_TRUE(framed.mending && framed.mending->framed);
    const cv::Rect frame = *framed.mending->framed;
    EXPECT_GE(frame.width, kMinPhotoWidth);
    EXPECT_GE(frame.height, kMinPhotoHeight);
    // The intersection equals the frame only if the frame lies wholly within 720 x 960.
    EXPECT_EQ(frame & cv::Rect(0, 0, 720, 960), frame);
    // Cut from the photo's own pixels: the frame is larger than the prepared photo's share of it.
    EXPECT_GT(frame.width, plain.prepared->size.width / 3);
    ASSERT_TRUE(framed.prepared);
}

} // namespace
