/*
 * Feeds large, awkward and damaged images to the photo preparation and to the check that runs
 * after it, and pins what comes out. The parameterised suites store a function for each file, so
 * the bytes are built when its test runs and not when the tables are set up. The large photos are
 * also shrunk with OpenCV and put through the plain check sequence, which must agree on the
 * verdict and nearly agree on the measurements. The unprepared photos and the bombs pin the
 * refusal that each input gets. The last tests call FitJpeg alone, with neither decoding nor
 * checking around it.
 */
#include "check/PreparePhoto.h"
#include "check/DecodeBounds.h"
#include "check/FitJpeg.h"
#include "check/PhotoRules.h"
#include "check/PreparedCheck.h"
#include "check/ReducedDecode.h"
#include "check/RejectionDetails.h"
#include "tests/check/LargePhotos.h"
#include "tests/check/TestFiles.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace pravik;
using namespace pravik::test;
namespace fs = std::filesystem;

// Names the cascade by its path and leaves the loaded classifier null, the reverse of what
// TestPhotographsTest passes.
CheckOptions Options()
{
    return {InstalledCascade(), nullptr};
}

struct LargePhoto {
    const char* what;
    std::function<Bytes()> file;
    std::size_t minBytes; // so that the case is what it says
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// its parameter type. A failing case is then reported by its description and not as a dump of the
// struct's bytes.
void PrintTo(const LargePhoto& c, std::ostream* os)
{
    *os << c.what;
}

class LargePhotoTest : public testing::TestWithParam<LargePhoto> { };

// The shares that the check measured, for comparing a prepared photo with one shrunk by hand.
struct Shares {
    Verdict verdict;
    std::optional<double> background;
    std::optional<cv::Point2d> face; // of the photo's width and height
};

// Divides the face's sides by those of the photo it was found in, so the result doesn't depend on
// the photo's scale: a face 95 pixels wide in a photo 190 wide gives 0.5. The face stays empty
// when the check stopped before finding one.
Shares SharesOf(const CheckResult& result)
{
    Shares shares{result.verdict, result.backgroundShare, std::nullopt};
    if (result.face)
        shares.face = cv::Point2d(double(result.face->width) / result.photo.cols,
                                  double(result.face->height) / result.photo.rows);
    return shares;
}

TEST_P(LargePhotoTest, PreparedLikeTheSamePhotoShrunkByHand)
{
    const Bytes file = GetParam().file();
    ASSERT_GE(file.size(), GetParam().minBytes);
    const CheckResult prepared = RunPreparedCheck(file, "photo.jpg", Options());
    // This has to be fatal, because the next line dereferences the optional.
    ASSERT_TRUE(prepared.prepared) << VerdictName(prepared.verdict);
    const Preparation& how = *prepared.prepared;
    // The limit itself is already too large, so the comparison is strict.
    EXPECT_LT(how.jpeg.size(), kPhotoFileSizeLimit);
    EXPECT_EQ(prepared.bytes, how.jpeg.size());
    EXPECT_GE(how.size.width, 190);
    EXPECT_GE(how.size.height, 254);
    EXPECT_EQ(prepared.photo.size(), how.size) << "the check ran on the prepared JPEG";
    EXPECT_EQ(how.originalBytes, file.size());
    EXPECT_GE(how.quality, kFitMinQuality);
    EXPECT_LE(how.quality, kFitMaxQuality);

    // The whole photo decoded as the loader decodes it, shrunk by area to the prepared size and
    // checked as any small JPEG.
    const cv::Mat whole = cv::imdecode(file, cv::IMREAD_ANYCOLOR);
    // With this flag imdecode turns the pixels by their EXIF orientation, so the original size is
    // expected as the viewer sees it and not as it is stored.
    EXPECT_EQ(how.originalSize, whole.size());
    // The tolerance leaves room for rounding to whole pixels: 190 × 285 has a ratio of 0.667, and
    // one more pixel of width makes it 0.670. Cutting the same photo to 190 × 254 would give 0.748
    // and fail.
    EXPECT_NEAR(double(how.size.width) / how.size.height, double(whole.cols) / whole.rows, 0.01)
        << "not cropped";
    cv::Mat shrunk;
    cv::resize(whole, shrunk, how.size, 0, 0, cv::INTER_AREA);
    // A full decode keeps finer detail than the reduced one, and may need a lower quality to fit.
    Bytes small;
    // The empty buffer makes the loop run once at the quality the preparation chose. Each further
    // round lowers it by 2 while the file is still at or over the limit, since RunCheckSequence
    // would otherwise stop at the size rule and leave nothing to compare.
    for (int quality = how.quality; small.empty() || small.size() >= kPhotoFileSizeLimit; quality -= 2)
        cv::imencode(".jpg", shrunk, small,
                     {cv::IMWRITE_JPEG_QUALITY, quality, cv::IMWRITE_JPEG_OPTIMIZE, 1});
    const CheckResult byHand = RunCheckSequence(small, "shrunk.jpg", Options());

    const Shares a = SharesOf(prepared), b = SharesOf(byHand);
    EXPECT_EQ(VerdictName(a.verdict), VerdictName(b.verdict));
    // Both sides must have measured the background or neither, which also makes it enough to test
    // one optional before reading the two.
    ASSERT_EQ(a.background.has_value(), b.background.has_value());
    if (a.background) {
        EXPECT_NEAR(*a.background, *b.background, 1.0) << "percent of the scanned edges";
    }
    ASSERT_EQ(a.face.has_value(), b.face.has_value());
    if (a.face) {
        // On a photo 190 pixels wide, 0.02 allows the two detected faces to differ by 3.8 pixels.
        EXPECT_NEAR(a.face->x, b.face->x, 0.02);
        EXPECT_NEAR(a.face->y, b.face->y, 0.02);
    }
}

constexpr std::size_t MB = 1'000'000;

// A minimum of 0 switches off the test of the file's size. It is set only where the description
// promises a size in bytes, or where the encoded file has to be large for the case to mean
// anything.
INSTANTIATE_TEST_SUITE_P(
    Photos, LargePhotoTest,
    testing::Values(
        LargePhoto{"12 MP portrait", [] { return Jpeg(ScaledUp("id_white_01.jpg", 12), 95); }, 0},
        LargePhoto{"48 MP portrait", [] { return Jpeg(ScaledUp("id_white_02.jpg", 48), 95); }, 0},
        LargePhoto{"2 MB phone JPEG", PhoneJpeg, 2 * MB},
        LargePhoto{"10 MB camera JPEG", [] { return Jpeg(ScaledUp("id_white_04.jpg", 24, 6), 96); }, 10 * MB},
        LargePhoto{"12 MP landscape", [] { return Jpeg(Widened(ScaledUp("id_white_05.jpg", 7)), 95); }, 0},
        LargePhoto{"12 MP landscape without a face", [] { return Jpeg(ScaledUp("noface_cat.jpg", 12), 95); },
                   0},
        LargePhoto{"12 MP turned by its EXIF orientation",
                   [] {
                       // Turning the pixels counterclockwise and then tagging them with
                       // orientation 6, which asks for a clockwise turn, cancels out. The photo is
                       // upright only for a reader that honours the tag.
                       cv::Mat stored;
                       cv::rotate(ScaledUp("id_white_06.jpg", 12), stored, cv::ROTATE_90_COUNTERCLOCKWISE);
                       return WithExifOrientation(Jpeg(stored, 95));
                   },
                   0},
        LargePhoto{"12 MP grey", [] { return Jpeg(ScaledUp("portrait_grey_white_bg_01.jpg", 12), 95); }, 0},
        LargePhoto{"3 MP PNG", [] { return Encode(ScaledUp("id_white_smiling_01.jpg", 3), ".png"); }, MB},
        LargePhoto{"light grey backdrop", [] { return Jpeg(ScaledUp("id_lightgrey_bg_01.jpg", 12), 95); },
                   0}));

TEST(PreparePhotoTest, TurnedPhotoIsPreparedUpright)
{
    cv::Mat stored;
    cv::rotate(ScaledUp("id_white_06.jpg", 2), stored, cv::ROTATE_90_COUNTERCLOCKWISE);
    PreparedPhoto prepared = PreparePhoto(WithExifOrientation(Jpeg(stored, 95)));
    ASSERT_EQ(prepared.outcome, PrepareOutcome::Prepared);
    EXPECT_LT(prepared.preparation.size.width, prepared.preparation.size.height);
    // cv::Size takes the width first, so the rows of the stored, sideways image are the upright
    // width.
    EXPECT_EQ(prepared.preparation.originalSize, cv::Size(stored.rows, stored.cols));
}

TEST(PreparePhotoTest, GreyStaysGrey)
{
    // The channels are counted when the check decodes the prepared JPEG, so a single channel shows
    // that the preparation didn't write the grey photo out as colour.
    const CheckResult result =
        RunPreparedCheck(Jpeg(ScaledUp("portrait_grey_white_bg_01.jpg", 2), 95), "grey.jpg", Options());
    ASSERT_TRUE(result.prepared);
    EXPECT_EQ(result.decodedChannels, 1);
}

// What is not prepared is checked as it is, the verdict it gets today.
struct Unprepared {
    const char* what;
    std::function<Bytes()> file;
    PrepareOutcome outcome;
    Verdict verdict;
};

void PrintTo(const Unprepared& c, std::ostream* os)
{
    *os << c.what;
}

class UnpreparedTest : public testing::TestWithParam<Unprepared> { };

TEST_P(UnpreparedTest, KeepsTodaysVerdict)
{
    const Bytes file = GetParam().file();
    // Preparation is called once directly to see its outcome, because the check's result only
    // tells whether a prepared photo exists.
    EXPECT_EQ(PreparePhoto(file).outcome, GetParam().outcome);
    const CheckResult result = RunPreparedCheck(file, "photo", Options());
    EXPECT_FALSE(result.prepared);
    EXPECT_EQ(VerdictName(result.verdict), VerdictName(GetParam().verdict));
    // The size reported is that of the file handed in, as no prepared JPEG took its place.
    EXPECT_EQ(result.bytes, file.size());
    // Photos out of bounds are left out of the comparison, since they get PrepareSize, a verdict
    // that belongs to the preparation.
    if (GetParam().outcome != PrepareOutcome::OutOfBounds) {
        EXPECT_EQ(VerdictName(result.verdict),
                  VerdictName(RunCheckSequence(file, "photo", Options()).verdict));
    }
}

// The header survives at the front, so the file still declares its full size but runs out of image
// data.
Bytes CutInHalf(Bytes jpeg)
{
    jpeg.resize(jpeg.size() / 2);
    return jpeg;
}

// The size rule comes before decoding and before the pixel rule: 100,000 bytes that are no image
// get Size, and so does the enlarged file of 0.04 MP, although its 40,000 pixels are fewer than
// the 190 × 254 = 48,260 required. The PNG of 3000 × 3000 has 9,000,000 pixels, over the 8,000,000
// allowed to formats other than JPEG.
INSTANTIATE_TEST_SUITE_P(
    Photos, UnpreparedTest,
    testing::Values(Unprepared{"a photo that meets the intake rules",
                               [] { return ReadBytes(TestPhotograph("id_white_01.jpg")); },
                               PrepareOutcome::Untouched, Verdict::Pass},
                    Unprepared{"a small marked PNG",
                               [] { return WithPassMark(Encode(Solid(50, 60), ".png")); },
                               PrepareOutcome::Untouched, Verdict::PassMark},
                    Unprepared{"a small JPEG under the pixel rule",
                               [] { return ReadBytes(TestPhotograph("edge_toosmall_pixels_01.jpg")); },
                               PrepareOutcome::Untouched, Verdict::MinSize},
                    Unprepared{"a large photo under the pixel rule",
                               [] { return Encode(ScaledUp("id_white_01.jpg", 0.04, 30), ".png"); },
                               PrepareOutcome::Unprepared, Verdict::Size},
                    Unprepared{"a large JPEG cut off halfway",
                               [] { return CutInHalf(Jpeg(ScaledUp("id_white_01.jpg", 12), 95)); },
                               PrepareOutcome::Unprepared, Verdict::Size},
                    Unprepared{"large bytes that are no image", [] { return Bytes(100'000, 'x'); },
                               PrepareOutcome::Unprepared, Verdict::Size},
                    Unprepared{"one byte over the bytes a photo to be prepared may have",
                               [] { return Bytes(kMaxPrepareBytes + 1, 0); }, PrepareOutcome::OutOfBounds,
                               Verdict::PrepareSize},
                    Unprepared{"a 9 MP PNG, over today's decode bound",
                               [] { return Encode(Solid(3000, 3000), ".png"); }, PrepareOutcome::OutOfBounds,
                               Verdict::PrepareSize}));

// Too large to be prepared is a verdict of its own, not a damaged photo, whether the photo comes as
// bytes or as a file; the details name the bound it is over.
TEST(PreparePhotoTest, TooLargeToPrepareSaysSoWithTheBound)
{
    TempDir dir;
    const fs::path file = dir / "huge.jpg";
    WriteBytes(file, Jpeg(Solid(400, 400), 90));
    // Lengthening the file on disk reaches one byte over the bound without building 40 MB in
    // memory. The start is still a real JPEG, so only the length can be the cause of the refusal.
    fs::resize_file(file, kMaxPrepareBytes + 1);

    // The results are computed while this array is built, through the overload for a path and the
    // one for bytes. The temporary folder has to exist until then.
    const struct {
        const char* what;
        CheckResult result;
        std::string details;
    } cases[] = {
        {"a file over the bytes", RunPreparedCheck(file, Options()),
         "文件大小：41943041 字节，可自动缩小的照片至多 41943040 字节。"},
        {"bytes declaring too many pixels", RunPreparedCheck(Header65500Square(), "huge.jpg", Options()),
         "照片的像素过多，或解码所需的内存过大：可自动缩小的 JPEG 照片至多 100000000 像素，其他格式至多 "
         "8000000 像素。"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VerdictName(c.result.verdict), "prepare-size") << c.what;
        EXPECT_EQ(c.result.message.text, "照片过大，无法自动缩小，请换一张照片重试！") << c.what;
        EXPECT_EQ(RejectionDetails(c.result), c.details) << c.what;
    }
}

struct Bomb {
    const char* what;
    std::function<Bytes()> file;
    ReducedDecodeStatus status;
};

void PrintTo(const Bomb& c, std::ostream* os)
{
    *os << c.what;
}

class BombTest : public testing::TestWithParam<Bomb> { };

TEST_P(BombTest, RefusedOrPreparedWithinTheBounds)
{
    const Bytes file = GetParam().file();
    const ReducedPhoto decoded = DecodeReduced(file);
    EXPECT_EQ(decoded.status, GetParam().status);
    // An empty image has a total of 0, so the bound is also met by a file that was refused without
    // an image.
    EXPECT_LE(decoded.image.total(), kMaxDecodedPixels);

    const CheckResult result = RunPreparedCheck(file, "bomb.jpg", Options());
    // Decoding within the bounds doesn't promise a prepared photo. Without one, the verdict must
    // be PrepareSize if a bound was passed and the ordinary Size otherwise.
    if (result.prepared) {
        EXPECT_LT(result.prepared->jpeg.size(), kPhotoFileSizeLimit);
        EXPECT_GE(result.prepared->size.width, 190);
        EXPECT_GE(result.prepared->size.height, 254);
    } else {
        EXPECT_EQ(result.verdict,
                  decoded.status == ReducedDecodeStatus::OutOfBounds ? Verdict::PrepareSize : Verdict::Size);
    }
}

// 10000 × 10001 is 100,010,000 pixels, just over the 100,000,000 allowed to a JPEG. The 17 MP
// progressive file is far below that and is still refused: a progressive decoder holds the
// coefficients of the whole image until the last scan, so memory and not the pixel count is the
// limit there.
INSTANTIATE_TEST_SUITE_P(
    Bombs, BombTest,
    testing::Values(
        Bomb{"a declared 100 MP JPEG of 40 KB", HundredMegapixelsIn40KB, ReducedDecodeStatus::Decoded},
        Bomb{"a row over 100 MP",
             [] { return PaddedTo(DeclaringSize(Jpeg(Solid(400, 400), 90), 10000, 10001), 40'000); },
             ReducedDecodeStatus::OutOfBounds},
        Bomb{"a 65500 x 65500 header", Header65500Square, ReducedDecodeStatus::OutOfBounds},
        Bomb{"a progressive JPEG of many scans at 40 MB", ManyScansAt40MB, ReducedDecodeStatus::OutOfBounds},
        Bomb{"a 12 MP progressive JPEG", [] { return Jpeg(ScaledUp("id_white_01.jpg", 12, 4), 95, true); },
             ReducedDecodeStatus::Decoded},
        Bomb{"a 17 MP progressive JPEG, whose coefficients outgrow the bound",
             [] { return Jpeg(ScaledUp("id_white_01.jpg", 17), 95, true); },
             ReducedDecodeStatus::OutOfBounds}));

// Random noise hardly compresses, which forces both the size and the quality down. The 400 × 600
// image is scaled by 190 / 400 = 0.475 to 190 × 285, where the width has reached its minimum and
// only the quality can still give way.
TEST(FitJpegTest, NoiseFitsAtALowerQualityOrNotAtAll)
{
    cv::Mat noise(600, 400, CV_8UC3);
    cv::randu(noise, 0, 256);
    // The byte count passed is the largest one allowed, so the exclusive limit is lowered by 1.
    auto fit = FitJpeg(noise, kPhotoFileSizeLimit - 1, {190, 254});
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->size, cv::Size(190, 285));
    EXPECT_LT(fit->quality, kFitSizeQuality);
    EXPECT_LT(fit->bytes.size(), kPhotoFileSizeLimit);
    EXPECT_FALSE(FitJpeg(noise, 5000, {190, 254})) << "nothing fits";
    // One pixel short of the minimum width is refused even though plain white would fit easily,
    // because FitJpeg doesn't enlarge.
    EXPECT_FALSE(FitJpeg(Solid(189, 400), kPhotoFileSizeLimit - 1, {190, 254})) << "too small to begin with";
}

// An image that fits at once keeps its own size and gets the highest quality, although smaller
// sizes would be allowed.
TEST(FitJpegTest, PlainPhotoIsNotEnlarged)
{
    auto fit = FitJpeg(Solid(300, 400), kPhotoFileSizeLimit - 1, {190, 254});
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->size, cv::Size(300, 400));
    EXPECT_EQ(fit->quality, kFitMaxQuality);
}

} // namespace
