/*
 * Runs the whole check sequence on files written to a temporary folder and checks which rule
 * decides. The table pairs a function that builds a file's bytes with the verdict and message box
 * expected, many cases sitting on either side of a limit. The separate tests cover paths that
 * cannot be opened, the path inside a message, and how grey and rotated photos are loaded.
 */
#include "check/CheckSequence.h"
#include "files/ExportLayout.h"
#include "tests/check/LargePhotos.h"
#include "tests/check/TestFiles.h"

#include <opencv2/imgcodecs.hpp>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace pravik;
using namespace pravik::test;

// A white JPEG padded after its end-of-image marker to exactly `length` bytes.
Bytes WhiteJpegOfLength(std::size_t length)
{
    Bytes bytes = Encode(Solid(200, 300));
    // Decoding stops at the end-of-image marker, so the zeros change the file's size and not its
    // picture. `length` must exceed the encoded size, or the JPEG itself would be cut.
    bytes.resize(length, 0);
    return bytes;
}

// The array type takes just literals of eight characters plus their closing zero; another length
// does not compile. The zero is not copied.
Bytes WithTrailer(Bytes bytes, const char (&trailer)[9])
{
    bytes.insert(bytes.end(), trailer, trailer + 8);
    return bytes;
}

struct IntakeCase {
    const char* what;
    // Built when the test runs, not while the cases are being registered.
    std::function<Bytes()> file;
    Verdict verdict;
    MessageBoxKind box;
};

void PrintTo(const IntakeCase& c, std::ostream* os)
{
    *os << c.what;
}

class PhotoIntakeTest : public testing::TestWithParam<IntakeCase> { };

TEST_P(PhotoIntakeTest, FirstFailingRuleDecides)
{
    const IntakeCase& c = GetParam();
    TempDir dir;
    WriteBytes(dir / "photo.jpg", c.file());
    CheckResult result = RunCheckSequence(dir / "photo.jpg", {InstalledCascade(), nullptr});
    // Compared by name so that a failure prints words, not enumerator numbers.
    EXPECT_EQ(VerdictName(result.verdict), VerdictName(c.verdict)) << c.what;
    EXPECT_EQ(result.message.box, c.box) << c.what;
    // The expected text is made with the same path, since some messages contain it.
    EXPECT_EQ(result.message.text, MessageFor(c.verdict, (dir / "photo.jpg").string()).text);
}

// The verdicts show the order of the rules. A white photo that ends in NoFace has passed the size,
// dimension and background rules. Marked text still gives Load, so a file must decode before its
// mark counts, while a marked PNG gives PassMark, so the mark comes before the signature rule. The
// size limit falls at 31744 = 31 x 1024 bytes, and seven bytes are one fewer than a trailer's
// eight.
INSTANTIATE_TEST_SUITE_P(
    Cases, PhotoIntakeTest,
    testing::Values(
        IntakeCase{"31743 bytes pass the size rule", [] { return WhiteJpegOfLength(31743); }, Verdict::NoFace,
                   MessageBoxKind::Application},
        IntakeCase{"31744 bytes do not", [] { return WhiteJpegOfLength(31744); }, Verdict::Size,
                   MessageBoxKind::Application},
        IntakeCase{"seven bytes", [] { return Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10, 'J'}; }, Verdict::Seek,
                   MessageBoxKind::FileError},
        IntakeCase{"empty file", [] { return Bytes{}; }, Verdict::Seek, MessageBoxKind::FileError},
        IntakeCase{"text file", [] { return Bytes(100, 'a'); }, Verdict::Load, MessageBoxKind::Dialog},
        IntakeCase{"text file with the pass mark", [] { return WithPassMark(Bytes(100, 'a')); },
                   Verdict::Load, MessageBoxKind::Dialog},
        IntakeCase{"PNG", [] { return Encode(Solid(300, 400), ".png"); }, Verdict::Signature,
                   MessageBoxKind::Application},
        IntakeCase{"BMP", [] { return Encode(Solid(40, 40), ".bmp"); }, Verdict::Signature,
                   MessageBoxKind::Application},
        IntakeCase{"PNG with the pass mark", [] { return WithPassMark(Encode(Solid(300, 400), ".png")); },
                   Verdict::PassMark, MessageBoxKind::None},
        IntakeCase{"marked JPEG failing every other rule",
                   [] {
                       // 50 x 60 is below the smallest size and strong red is no background, yet
                       // the mark decides before either rule is reached.
                       return WithPassMark(Encode(Solid(50, 60, {0, 0, 200})));
                   },
                   Verdict::PassMark, MessageBoxKind::None},
        IntakeCase{"trailer one letter off", [] { return WithTrailer(Encode(Solid(50, 60)), "   pvkoK"); },
                   Verdict::MinSize, MessageBoxKind::Application},
        IntakeCase{"exactly 190 x 254", [] { return Encode(Solid(190, 254)); }, Verdict::NoFace,
                   MessageBoxKind::Application},
        IntakeCase{"189 wide", [] { return Encode(Solid(189, 400)); }, Verdict::MinSize,
                   MessageBoxKind::Application},
        IntakeCase{"253 high", [] { return Encode(Solid(400, 253)); }, Verdict::MinSize,
                   MessageBoxKind::Application},
        IntakeCase{"dark background",
                   [] {
                       // Large enough at 300 x 400, so the background rule is the first to fail:
                       // the brightest channel is 90, far below white.
                       return Encode(Solid(300, 400, {90, 60, 30}));
                   },
                   Verdict::Background, MessageBoxKind::Application},
        IntakeCase{"declares 20000 x 20000",
                   [] { return DeclaringSize(Encode(Solid(16, 16)), 20000, 20000); }, Verdict::Load,
                   MessageBoxKind::Dialog},
        IntakeCase{"marked and declaring 20000 x 20000",
                   [] { return WithPassMark(DeclaringSize(Encode(Solid(16, 16)), 20000, 20000)); },
                   Verdict::Load, MessageBoxKind::Dialog}));

#ifndef _WIN32 // FIFOs are POSIX
TEST(PhotoIntake, MissingFilesFoldersAndFifosCannotBeOpened)
{
    TempDir dir;
    ::mkfifo((dir / "fifo.jpg").c_str(), 0600); // a plain open would wait for a writer
    // A missing file, a folder and a pipe without a writer must end alike, and without blocking.
    for (const auto& path : {dir / "missing.jpg", dir.path(), dir / "fifo.jpg"}) {
        CheckResult result = RunCheckSequence(path, {InstalledCascade(), nullptr});
        EXPECT_EQ(result.verdict, Verdict::Open) << path;
        EXPECT_EQ(result.message.text, "无法打开该文件！");
        // The sequence ended before any decoding was tried.
        EXPECT_FALSE(result.photoLoadAttempted);
    }
}
#endif

TEST(PhotoIntake, ShortFileReportNamesTheFile)
{
    TempDir dir;
    // Three bytes are too short for the seek, and that message carries the full path as it was
    // passed in.
    WriteBytes(dir / "tiny.jpg", {1, 2, 3});
    CheckResult result = RunCheckSequence(dir / "tiny.jpg", {InstalledCascade(), nullptr});
    EXPECT_EQ(result.message.text, "对 " + (dir / "tiny.jpg").string() + " 进行查找失败。");
}

TEST(PhotoIntake, GreyPhotoLoadsAsThreeEqualChannels)
{
    TempDir dir;
    // 300 rows by 200 columns, so 200 wide and 300 high, above the 190 x 254 minimum.
    cv::Mat grey(300, 200, CV_8UC1, cv::Scalar(128));
    WriteBytes(dir / "grey.jpg", Encode(grey));
    CheckResult result = RunCheckSequence(dir / "grey.jpg", {InstalledCascade(), nullptr});
    // Keeps the channel count of the file itself, although the photo handed on has three.
    EXPECT_EQ(result.decodedChannels, 1);
    ASSERT_EQ(result.photo.channels(), 3);
    std::vector<cv::Mat> planes;
    cv::split(result.photo, planes);
    // This norm is the largest difference at any pixel, so 0 means identical planes; comparing the
    // first with both others covers all three.
    EXPECT_EQ(cv::norm(planes[0], planes[1], cv::NORM_INF), 0);
    EXPECT_EQ(cv::norm(planes[0], planes[2], cv::NORM_INF), 0);
}

TEST(PhotoIntake, ExifOrientationIsAppliedAsTheFileLoaderDoes)
{
    TempDir dir;
    cv::Mat upright = Solid(200, 300);
    upright(cv::Rect(0, 0, 200, 40)).setTo(cv::Scalar(0, 0, 255)); // red band along the top
    WriteBytes(dir / "rotated.jpg", WithExifOrientation(Encode(upright)));

    CheckResult result = RunCheckSequence(dir / "rotated.jpg", {InstalledCascade(), nullptr});
    // OpenCV's own file loader applies the EXIF orientation with this flag, which makes it the
    // reference.
    cv::Mat fromFile = cv::imread((dir / "rotated.jpg").string(), cv::IMREAD_ANYCOLOR);
    // The quarter turn swaps 200 x 300 to 300 x 200. Asserted first, because the norm below needs
    // images of equal size.
    ASSERT_EQ(result.photo.size(), cv::Size(300, 200));
    EXPECT_EQ(cv::norm(result.photo, fromFile, cv::NORM_INF), 0);
    // Turned clockwise, the top band stands at the right.
    EXPECT_GT(result.photo.at<cv::Vec3b>(100, 290)[2], 200);
    // The 40-pixel band now fills columns 260 to 299, so column 290 lies inside it. JPEG loss
    // shifts the colours a little, hence limits and not exact values.
    EXPECT_LT(result.photo.at<cv::Vec3b>(100, 290)[0], 60);
}

} // namespace
