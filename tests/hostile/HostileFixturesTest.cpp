// Crafted files that try to hold the check long or make it take much memory, and broken ones.
// Each is refused before decoding or ends in its own verdict; tests/fixtures/make_hostile.py
// wrote them, those built from bytes alone afresh in the build.
#include "check/CheckSequence.h"
#include "check/DecodeBounds.h"
#include "check/FaceDetection.h"
#include "tests/check/TestFiles.h"

#include <gtest/gtest.h>

namespace pravik {
namespace {

const std::filesystem::path kFixtures = PRAVIK_FIXTURE_DIR;
const std::filesystem::path kMadeFixtures = PRAVIK_MADE_FIXTURE_DIR;

struct HostileCase {
    const char* file;
    Verdict verdict;
    DeclaredImage declared; // as the header states it; width 0 when no size is read
    bool made = false;      // made by the build, not stored
};

std::filesystem::path PathOf(const HostileCase& c)
{
    return (c.made ? kMadeFixtures : kFixtures) / c.file;
}

void PrintTo(const HostileCase& c, std::ostream* out)
{
    *out << c.file;
}

class HostileFixtureTest : public testing::TestWithParam<HostileCase> {
protected:
    static void SetUpTestSuite() { s_cascade = LoadCascade(test::InstalledCascade()); }
    static void TearDownTestSuite() { s_cascade.reset(); }
    void SetUp() override { ASSERT_NE(s_cascade, nullptr); }

    static inline std::unique_ptr<cv::CascadeClassifier> s_cascade;
};

TEST_P(HostileFixtureTest, HeaderIsReadAsDeclared)
{
    auto declared = ReadDeclaredImage(test::ReadBytes(PathOf(GetParam())));
    const DeclaredImage& expected = GetParam().declared;
    if (expected.width == 0) {
        EXPECT_FALSE(declared.has_value());
        return;
    }
    ASSERT_TRUE(declared.has_value());
    EXPECT_EQ(declared->width, expected.width);
    EXPECT_EQ(declared->height, expected.height);
    EXPECT_EQ(declared->scans, expected.scans);
    EXPECT_EQ(declared->blockPixels, expected.blockPixels);
    EXPECT_EQ(declared->unterminated, expected.unterminated);
}

TEST_P(HostileFixtureTest, CheckEndsInItsVerdict)
{
    CheckResult result = RunCheckSequence(PathOf(GetParam()), {{}, s_cascade.get()});

    EXPECT_EQ(VerdictName(result.verdict), VerdictName(GetParam().verdict));
    EXPECT_EQ(!result.workingJpeg.empty(), IsAccepted(result.verdict));
    // The bounds held the size that the decoder then produced.
    if (!result.photo.empty()) {
        EXPECT_EQ(result.photo.total(), GetParam().declared.width * GetParam().declared.height);
    }
    if (result.verdict == Verdict::Load) {
        EXPECT_TRUE(result.photo.empty());
        EXPECT_EQ(result.message.box, MessageBoxKind::Dialog);
    }
}

// Refused: more pixels than the bound, more scans, or more pixels times scans. Within the bound
// they decode and go on through the rules.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, HostileFixtureTest,
    testing::Values(
        HostileCase{"arithmetic_20000x20000.jpg", Verdict::Load, {20000, 20000, 1}},
        HostileCase{"arithmetic_2828x2828.jpg", Verdict::NoFace, {2828, 2828, 1}},
        HostileCase{"arithmetic_2828x2828_marked.jpg", Verdict::ExportSize, {2828, 2828, 1}},
        HostileCase{"arithmetic_2829x2829.jpg", Verdict::Load, {2829, 2829, 1}},
        HostileCase{"progressive_2000_scans.jpg", Verdict::Load, {2000, 2000, 2000}},
        HostileCase{"progressive_2000x2000_50_scans.jpg", Verdict::NoFace, {2000, 2000, 50}},
        HostileCase{"progressive_2000x2000_51_scans.jpg", Verdict::Load, {2000, 2000, 51}},
        // 0xFF 0x00 is skipped as garbage, not taken for a marker whose length hides the scans.
        HostileCase{"progressive_hidden_scans.jpg", Verdict::Load, {2000, 2000, 150}},
        // A false marker in a scan hides nothing: libjpeg skips it and decodes every scan after it.
        HostileCase{
            "progressive_2828x2828_scans_behind_false_marker.jpg", Verdict::Load, {2828, 2828, 1500}, true},
        HostileCase{"progressive_2828x2828_25_scans_marked.jpg", Verdict::ExportSize, {2828, 2828, 25}},
        HostileCase{"png_1bit_16000x16000.png", Verdict::Load, {16000, 16000, 1}},
        // Ends before the first scan: the decoder has nothing to show.
        HostileCase{"truncated_before_scan.jpg", Verdict::Load, {360, 480, 0, 0, true}},
        // The decoder would make up the missing rows: a damaged photo.
        HostileCase{"truncated_in_scan.jpg", Verdict::Load, {360, 480, 1, 0, true}},
        // Other formats that the decoder takes: bounded the same way, and accepted only by the mark.
        HostileCase{"pbm_300x400_marked.pbm", Verdict::PassMark, {300, 400, 1}},
        HostileCase{"pgm_comments_3x2.pgm", Verdict::Signature, {3, 2, 1}},
        HostileCase{"pgm_declares_30000x30000.pgm", Verdict::Load, {30000, 30000, 1}},
        // The character after a number ends it, whatever it is: "3#1" is 3, then 1.
        HostileCase{"pgm_hash_ends_width_3x1_marked.pgm", Verdict::PassMark, {3, 1, 1}},
        HostileCase{"pgm_hash_ends_width_declares_9999x30000.pgm", Verdict::Load, {9999, 30000, 1}},
        HostileCase{"sunraster_200x300_marked.ras", Verdict::PassMark, {200, 300, 1}},
        HostileCase{"sunraster_declares_30000x30000.ras", Verdict::Load, {30000, 30000, 1}},
        HostileCase{"webp_300x400_marked.webp", Verdict::PassMark, {300, 400, 1}},
        HostileCase{"webp_lossless_declares_16384x16384.webp", Verdict::Load, {16384, 16384, 1}},
        HostileCase{"webp_canvas_declares_16384x16384.webp", Verdict::Load, {16384, 16384, 1}},
        // Found by the decode fuzzer: libwebp turns the frame down, and the DICOM mark 128 bytes in
        // would hand it to a reader that allocated 500 MB.
        HostileCase{"webp_refused_by_libwebp_with_dicom_mark.webp", Verdict::Load, {}},
        // Found by fuzzing: libwebp turns the frame down, and GDAL's reader, which would claim the
        // file by its label, took 455 MB for it. Only the decoder of the format read sees a file.
        HostileCase{"webp_refused_by_libwebp_with_pds_label.webp", Verdict::Load, {}, true},
        HostileCase{"tiff_300x400_marked.tif", Verdict::PassMark, {300, 400, 1, 300 * 400}},
        HostileCase{"tiff_declares_30000x30000.tif", Verdict::Load, {30000, 30000, 1, 30000 * 30000}},
        // Tiles and strips are allocated as large as stated, whatever the image.
        HostileCase{"tiff_tile_16384x16384.tif", Verdict::Load, {16, 16, 1, 16384 * 16384}},
        HostileCase{"tiff_rows_per_strip_2771273_marked.tif", Verdict::Load, {300, 400, 1, 300 * 2771273ull}},
        // JPEG strips would hide their scans: no size is read.
        HostileCase{"tiff_jpeg_compressed.tif", Verdict::Load, {}}),
    [](const testing::TestParamInfo<HostileCase>& test) {
        std::string name = std::filesystem::path(test.param.file).stem().string();
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

} // namespace
} // namespace pravik
