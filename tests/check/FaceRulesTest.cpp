/*
 * Pins the numbers around face detection: the size of the image searched, the smallest face looked
 * for, the way back to photo coordinates and the allowed proportions. Two further tests run on
 * real files, one to see which of two faces is chosen, the other to see which cascade files load.
 */
#include "check/FaceRules.h"
#include "check/FaceDetection.h"
#include "tests/check/TestFiles.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

namespace {

using pravik::Verdict;

TEST(FaceGeometry, DetectionImageAndMinimumFace)
{
    struct Case {
        cv::Size photo, detection;
        int minimumFace;
    };
    // The sides are divided by 1.3 and rounded: 295 / 1.3 = 226.9 gives 227, and 254 / 1.3 = 195.4
    // gives 195. The smallest face is a fifth of the detection width, rounded down: 318 / 5 = 63.6
    // gives 63.
    for (const Case& c : {Case{{295, 413}, {227, 318}, 45}, Case{{413, 295}, {318, 227}, 63},
                          Case{{190, 254}, {146, 195}, 29}}) {
        cv::Size detection = pravik::DetectionImageSize(c.photo, pravik::kDetectionScale);
        EXPECT_EQ(detection, c.detection) << c.photo;
        EXPECT_EQ(pravik::MinimumFaceSide(detection.width), c.minimumFace) << c.photo;
    }
}

TEST(FaceGeometry, ScalesBackWithTheSinglePrecisionFactor)
{
    // 15 x s and 35 x s fall just short of the half: the exact 1.3 would round them up.
    EXPECT_EQ(pravik::FaceToPhotoCoordinates({15, 35, 100, 153}), cv::Rect(19, 45, 130, 199));
}

// For a photo of 200 by 300 the widths 66 to 150 and the heights 60 to 171 pass, both ends
// included. Each bound is tried with the last value inside and the first outside.
TEST(FaceProportions, BoundsAreInclusive)
{
    struct Case {
        cv::Size photo;
        cv::Size face;
        Verdict verdict;
    };
    const Case cases[] = {
        {{200, 300}, {66, 100}, Verdict::Pass},       {{200, 300}, {150, 100}, Verdict::Pass},
        {{200, 300}, {65, 100}, Verdict::FaceWidth},  {{200, 300}, {151, 100}, Verdict::FaceWidth},
        {{200, 300}, {100, 60}, Verdict::Pass},       {{200, 300}, {100, 171}, Verdict::Pass},
        {{200, 300}, {100, 59}, Verdict::FaceHeight}, {{200, 300}, {100, 172}, Verdict::FaceHeight},
        {{200, 300}, {65, 59}, Verdict::FaceWidth}, // both wrong: width is told first
    };
    for (const Case& c : cases)
        EXPECT_EQ(pravik::CheckFaceProportions(c.photo, {0, 0, c.face.width, c.face.height}), c.verdict)
            << c.face;
}

TEST(DetectFace, GivesTheBiggestOfSeveralFaces)
{
    auto photo = pravik::test::TestPhotograph("id_white_01.jpg");
    cv::Mat face = cv::imread(photo.string());
    // The same portrait twice, the second one smaller, side by side on white.
    cv::Mat pair(face.rows, face.cols * 2, CV_8UC3, cv::Scalar::all(255));
    // Copying into a region needs source and region of equal size, or copyTo would allocate a new
    // image and leave the pair untouched.
    face.copyTo(pair(cv::Rect(0, 0, face.cols, face.rows)));
    cv::Mat small;
    // Half the size on each side, so the second face has about a quarter of the first one's area
    // and the order is clear.
    cv::resize(face, small, face.size() / 2);
    small.copyTo(pair(cv::Rect(face.cols + 40, 60, small.cols, small.rows)));

    auto cascade = pravik::LoadCascade(pravik::test::InstalledCascade());
    ASSERT_TRUE(cascade);
    const auto found = pravik::DetectFace(pair, *cascade, pravik::kDetectionScale);
    ASSERT_TRUE(found);
    // The left portrait fills the columns below face.cols, so the face's x tells which copy was
    // chosen.
    EXPECT_LT(pravik::FaceToPhotoCoordinates(*found).x, face.cols) << "the bigger face is the left one";
    EXPECT_EQ(pravik::CheckFaceRules(pair, *cascade).count, 1) << "judged by that face alone";
}

TEST(LoadCascade, MissingDamagedAndForeignFilesGiveNothing)
{
    pravik::test::TempDir dir;
    // An XML declaration that breaks off, so the parser itself fails.
    pravik::test::WriteBytes(dir / "damaged.xml", {'<', '?', 'x', 'm', 'l'});
    // Well-formed storage that holds no classifier, so parsing succeeds and only the cascade is
    // lacking.
    std::string foreign = "<?xml version=\"1.0\"?><opencv_storage><a>1</a></opencv_storage>";
    pravik::test::WriteBytes(dir / "foreign.xml", {foreign.begin(), foreign.end()});
    pravik::test::WriteBytes(dir / "empty.xml", {});
    for (const char* name : {"missing.xml", "damaged.xml", "foreign.xml", "empty.xml"})
        EXPECT_FALSE(pravik::LoadCascade(dir / name)) << name;
    // The counterpart: without it, a loader that refused every file would pass this test.
    EXPECT_TRUE(pravik::LoadCascade(pravik::test::InstalledCascade()));
}

} // namespace
