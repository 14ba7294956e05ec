#include "check/WhitenBackdrop.h"
#include "check/FaceDetection.h"
#include "check/FaceRules.h"
#include "check/MeasureBackground.h"
#include "check/PhotoRules.h"
#include "tests/check/TestFiles.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using namespace pravik;
using namespace pravik::test;

cv::Mat Photo(const std::string& name)
{
    return cv::imread(TestPhotograph(name).string(), cv::IMREAD_COLOR);
}

cv::Vec3b CornerColour(const cv::Mat& photo)
{
    const cv::Scalar mean = cv::mean(photo(cv::Rect(0, 0, 20, 20)));
    return {cv::saturate_cast<unsigned char>(mean[0]), cv::saturate_cast<unsigned char>(mean[1]),
            cv::saturate_cast<unsigned char>(mean[2])};
}

// Pixels as near the top-left corner's colour as a plain wall is: the backdrop of a studio photo.
cv::Mat WallMask(const cv::Mat& photo, double distance)
{
    cv::Mat difference;
    cv::absdiff(photo, cv::Scalar(CornerColour(photo)), difference);
    cv::Mat grey;
    cv::transform(difference, grey, cv::Matx13f(1, 1, 1));
    return grey < distance;
}

// The wall's colour at row `y`, from the two side edges, across the photo.
cv::Vec3b WallAt(const cv::Mat& photo, int y, int x)
{
    const cv::Vec3f left(photo.at<cv::Vec3b>(y, 2)), right(photo.at<cv::Vec3b>(y, photo.cols - 3));
    const float t = static_cast<float>(x) / (photo.cols - 1);
    const cv::Vec3f c = left * (1 - t) + right * t;
    return {cv::saturate_cast<unsigned char>(c[0]), cv::saturate_cast<unsigned char>(c[1]),
            cv::saturate_cast<unsigned char>(c[2])};
}

// The white T-shirt of a studio photo, given the backdrop's colour and a little of its texture.
cv::Mat ShirtRecolouredToBackdrop()
{
    cv::Mat photo = Photo("id_lightgrey_bg_01.jpg");
    const int from = photo.rows * 80 / 100, wallRow = photo.rows * 75 / 100;
    for (int y = from; y < photo.rows; ++y)
        for (int x = 0; x < photo.cols; ++x) {
            cv::Vec3b& p = photo.at<cv::Vec3b>(y, x);
            if (p[0] + p[1] + p[2] > 3 * 180) {
                const cv::Vec3b wall = WallAt(photo, wallRow, x);
                p = cv::Vec3b(wall[0] + (x + y) % 3, wall[1] + (x + y) % 3, wall[2] + (x + y) % 3);
            }
        }
    return photo;
}

// A second, smaller face from another photo on the backdrop beside the head.
cv::Mat SecondFacePasted()
{
    cv::Mat photo = Photo("id_lightgrey_bg_01.jpg");
    cv::Mat other = Photo("id_white_02.jpg")(cv::Rect(90, 90, 180, 220));
    cv::resize(other, other, cv::Size(100, 122), 0, 0, cv::INTER_AREA);
    other.copyTo(photo(cv::Rect(photo.cols - 100, 0, 100, 122)));
    return photo;
}

// A picture on the wall, apart from the person.
cv::Mat PosterOnTheWall()
{
    cv::Mat photo = Photo("id_lightgrey_bg_02.jpg");
    cv::Mat poster = Photo("noface_building.jpg");
    cv::resize(poster, poster, cv::Size(56, 80), 0, 0, cv::INTER_AREA);
    poster.copyTo(photo(cv::Rect(26, 30, 56, 80)));
    return photo;
}

// A framed portrait of someone else hung on the wall beside the candidate's head.
cv::Mat PortraitOnTheWall()
{
    cv::Mat photo = Photo("id_lightgrey_bg_01.jpg");
    cv::Mat other = Photo("id_white_02.jpg")(cv::Rect(60, 80, 240, 300));
    cv::resize(other, other, cv::Size(76, 95), 0, 0, cv::INTER_AREA);
    cv::Mat framed;
    cv::copyMakeBorder(other, framed, 5, 5, 5, 5, cv::BORDER_CONSTANT, cv::Scalar(30, 45, 70));
    framed.copyTo(photo(cv::Rect(4, 24, framed.cols, framed.rows)));
    return photo;
}

// A grey photo against grey: the studio photo in greys, the tones from the face's to the wall's
// pressed together, as a flat scan of a print has them.
cv::Mat GreyFaceOnGreyWall()
{
    cv::Mat grey;
    cv::cvtColor(Photo("id_lightgrey_bg_01.jpg"), grey, cv::COLOR_BGR2GRAY);
    constexpr int kFrom = 95, kTo = 205;
    constexpr double kPressed = 0.2;
    cv::Mat curve(1, 256, CV_8U);
    for (int v = 0; v < 256; ++v)
        curve.at<unsigned char>(v) = cv::saturate_cast<unsigned char>(
            v < kFrom ? v : kFrom + (std::min(v, kTo) - kFrom) * kPressed + std::max(0, v - kTo));
    cv::LUT(grey, curve, grey);
    cv::Mat photo;
    cv::cvtColor(grey, photo, cv::COLOR_GRAY2BGR);
    return photo;
}

// A soft-edged shadow on the wall to the person's left, as a lamp beside the camera casts.
cv::Mat ShadowOnTheWall()
{
    cv::Mat photo = Photo("id_lightgrey_bg_01.jpg");
    cv::Mat shade(photo.size(), CV_32F, cv::Scalar(1.0));
    shade(cv::Rect(photo.cols * 72 / 100, 0, photo.cols - photo.cols * 72 / 100, photo.rows)).setTo(0.7);
    cv::GaussianBlur(shade, shade, cv::Size(), 6);
    cv::Mat photoF;
    photo.convertTo(photoF, CV_32FC3);
    cv::Mat shade3;
    cv::merge(std::vector<cv::Mat>(3, shade), shade3);
    cv::Mat wall3;
    cv::Mat wall = WallMask(photo, 40);
    wall.convertTo(wall, CV_32F, 1.0 / 255);
    cv::merge(std::vector<cv::Mat>(3, wall), wall3);
    // Only the wall darkens: the person stands in front of the shadow.
    photoF = photoF.mul(cv::Scalar(1, 1, 1) - wall3 + wall3.mul(shade3));
    photoF.convertTo(photo, CV_8UC3);
    return photo;
}

// A head that ends above the bottom edge: the wall's colour below the chin.
cv::Mat HeadAboveTheBottom()
{
    cv::Mat photo = Photo("id_lightgrey_bg_01.jpg");
    const int from = photo.rows * 70 / 100;
    for (int y = from; y < photo.rows; ++y)
        for (int x = 0; x < photo.cols; ++x)
            photo.at<cv::Vec3b>(y, x) = WallAt(photo, from - 1, x);
    return photo;
}

struct Case {
    const char* what;
    std::function<cv::Mat()> photo;
    std::optional<WhitenRefusalReason> refused; // whitened when empty
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.what;
}

class WhitenTable : public testing::TestWithParam<Case> {
protected:
    static void SetUpTestSuite() { s_cascade = LoadCascade(InstalledCascade()).release(); }
    void SetUp() override
    {
        if (!WhiteningAvailable())
            GTEST_SKIP() << "built without OpenCV's ximgproc";
    }
    static void TearDownTestSuite() { delete s_cascade; }
    static cv::CascadeClassifier* s_cascade;
};
cv::CascadeClassifier* WhitenTable::s_cascade = nullptr;

std::function<cv::Mat()> Real(const char* name)
{
    return [name] { return Photo(name); };
}

using enum WhitenRefusalReason;
const Case kCases[] = {
    {"light grey studio backdrop", Real("id_lightgrey_bg_01.jpg"), std::nullopt},
    {"lilac backdrop", Real("portrait_lilac_bg_02.jpg"), std::nullopt},
    {"greyscale photo on a near-white backdrop", Real("portrait_grey_white_bg_01.jpg"), std::nullopt},
    {"a cat", Real("noface_cat.jpg"), NoFace},
    {"a building", Real("noface_building.jpg"), NoFace},
    {"a second face pasted beside the head", SecondFacePasted, SecondFace},
    {"a wall clock behind", Real("portrait_clock_bg_05.jpg"), BackdropNotPlain},
    {"curtains and a window", Real("portrait_official_obama_bg_02.jpg"), BackdropNotPlain},
    {"a flag on a dark ground", Real("portrait_grey_bg_05.jpg"), BackdropNotPlain},
    {"a shadow on the wall", ShadowOnTheWall, BackdropNotPlain},
    {"a poster on the wall", PosterOnTheWall, SeveralFigures},
    {"a portrait hung on the wall", PortraitOnTheWall, SecondFace},
    {"a grey face against a grey wall", GreyFaceOnGreyWall, FaceLikeBackdrop},
    {"a head above the bottom edge", HeadAboveTheBottom, NotAtBottom},
    {"a white shirt on a white wall", Real("id_white_08.jpg"), ClothesLikeBackdrop},
    // Its white shirt stands out from the wall on too little of the bottom edge to be sure of it.
    {"a white shirt on a light grey wall", Real("id_lightgrey_bg_02.jpg"), ClothesLikeBackdrop},
    {"a shirt recoloured to the backdrop", ShirtRecolouredToBackdrop, ClothesLikeBackdrop},
    // The fold of the towel on the right shoulder is in shade as lilac as the wall.
    {"a towel in shade as lilac as the wall", Real("portrait_lilac_bg_01.jpg"), TakesPerson},
};

TEST_P(WhitenTable, WhitensOrRefusesWithItsReason)
{
    const cv::Mat photo = GetParam().photo();
    ASSERT_FALSE(photo.empty());
    const WhitenOutcome outcome = WhitenBackdrop(photo, *s_cascade);
    if (GetParam().refused) {
        ASSERT_TRUE(outcome.refused) << "whitened, " << outcome.whitened->changedShare << "% changed";
        EXPECT_EQ(WhitenRefusalName(outcome.refused->reason), WhitenRefusalName(*GetParam().refused))
            << WhitenRefusalDetails(*outcome.refused);
        EXPECT_FALSE(outcome.whitened);
        return;
    }
    ASSERT_TRUE(outcome.whitened) << WhitenRefusalName(outcome.refused->reason) << ": "
                                  << WhitenRefusalDetails(*outcome.refused);
    const Whitening& w = *outcome.whitened;
    ASSERT_EQ(w.image.size(), photo.size());
    ASSERT_EQ(w.image.type(), photo.type());
    EXPECT_GE(MeasureBackground(w.image), std::max<double>(kMinBackgroundPercent, MeasureBackground(photo)));
    EXPECT_GT(w.changedShare, 10.0);
    // Whitening only ever brightens, towards white: nothing of the person turns darker or changes hue
    // by more than the backdrop's own difference from white.
    cv::Mat darker;
    cv::compare(w.image, photo, darker, cv::CMP_LT);
    EXPECT_EQ(cv::countNonZero(darker.reshape(1)), 0);
    // The middle of the face is the photo's own.
    const std::optional<cv::Rect> found = DetectFace(photo, *s_cascade, kDetectionScale);
    ASSERT_TRUE(found);
    const cv::Rect face = FaceToPhotoCoordinates(*found);
    const cv::Rect middle(face.x + face.width / 4, face.y + face.height / 4, face.width / 2, face.height / 2);
    EXPECT_EQ(cv::norm(w.image(middle), photo(middle), cv::NORM_INF), 0);
    // The top corners are white.
    EXPECT_GE(cv::mean(w.image(cv::Rect(0, 0, 10, 10)))[1], 250);
    EXPECT_GE(cv::mean(w.image(cv::Rect(w.image.cols - 10, 0, 10, 10)))[1], 250);
}

INSTANTIATE_TEST_SUITE_P(Photos, WhitenTable, testing::ValuesIn(kCases));

TEST_F(WhitenTable, SameBytesWhateverTheRandomGeneratorHeld)
{
    const cv::Mat photo = Photo("portrait_lilac_bg_02.jpg");
    std::vector<std::vector<unsigned char>> encoded;
    for (std::uint64_t state : {1ULL, 0x123456789ULL, 1ULL}) {
        cv::theRNG().state = state;
        const WhitenOutcome outcome = WhitenBackdrop(photo, *s_cascade);
        ASSERT_TRUE(outcome.whitened);
        std::vector<unsigned char> bytes;
        cv::imencode(".png", outcome.whitened->image, bytes);
        encoded.push_back(std::move(bytes));
    }
    EXPECT_EQ(encoded[0], encoded[1]);
    EXPECT_EQ(encoded[0], encoded[2]);
}

// A build without the guided filter (the Windows one) refuses every photo, and says why.
TEST(WhitenUnavailable, ABuildWithoutTheFilterRefusesEveryPhoto)
{
    if (WhiteningAvailable())
        GTEST_SKIP() << "built with OpenCV's ximgproc";
    const auto cascade = LoadCascade(InstalledCascade());
    ASSERT_TRUE(cascade);
    const WhitenOutcome outcome = WhitenBackdrop(Photo("id_lightgrey_bg_01.jpg"), *cascade);
    ASSERT_TRUE(outcome.refused);
    EXPECT_FALSE(outcome.whitened);
    EXPECT_EQ(WhitenRefusalName(outcome.refused->reason), "unavailable");
    EXPECT_FALSE(WhitenRefusalMessage(outcome.refused->reason).empty());
}

} // namespace
