// JPEGs cut short, built from a test photograph: whatever libjpeg reads completely loads exactly as
// loading the file does, whatever ends before its image data is complete is refused.
#include "check/CheckSequence.h"
#include "check/PhotoDecoder.h"
#include "tests/check/TestFiles.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include <jpeglib.h>

#include <gtest/gtest.h>

namespace pravik {
namespace {

using test::Bytes;

// Four channels straight from blue, green and red, with full black: close to the photo again
// once the decoder turns inverted CMYK into BGR.
Bytes EncodeCmyk(const cv::Mat& bgr)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = bgr.cols;
    info.image_height = bgr.rows;
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(bgr.cols * 4);
    for (int y = 0; y < bgr.rows; ++y) {
        for (int x = 0; x < bgr.cols; ++x) {
            const cv::Vec3b& p = bgr.at<cv::Vec3b>(y, x);
            row[x * 4] = p[2], row[x * 4 + 1] = p[1], row[x * 4 + 2] = p[0], row[x * 4 + 3] = 255;
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    Bytes bytes(out, out + size);
    jpeg_destroy_compress(&info);
    std::free(out);
    return bytes;
}

Bytes Reencoded(const Bytes& stored, std::vector<int> params)
{
    Bytes bytes;
    cv::imencode(".jpg", cv::imdecode(stored, cv::IMREAD_COLOR), bytes, params);
    return bytes;
}

struct Variant {
    const char* name;
    std::function<Bytes(const Bytes& stored)> make; // from id_white_01 as stored
};

const Variant kVariants[] = {
    {"baseline", [](const Bytes& stored) { return stored; }},
    {"progressive",
     [](const Bytes& stored) {
         return Reencoded(stored, {cv::IMWRITE_JPEG_PROGRESSIVE, 1});
     }},
    {"restart_intervals",
     [](const Bytes& stored) {
         return Reencoded(stored, {cv::IMWRITE_JPEG_RST_INTERVAL, 3});
     }},
    {"exif_rotated", [](const Bytes& stored) { return test::WithExifOrientation(stored); }},
    {"grey",
     [](const Bytes&) { return test::ReadBytes(test::TestPhotograph("portrait_grey_white_bg_01.jpg")); }},
    {"cmyk", [](const Bytes& stored) { return EncodeCmyk(cv::imdecode(stored, cv::IMREAD_COLOR)); }},
};

// Where the last scan starts: entropy-coded data holds no FF DA, and a thumbnail comes first.
std::size_t LastScanStart(const Bytes& jpeg)
{
    for (std::size_t at = jpeg.size() - 1; at > 0; --at)
        if (jpeg[at - 1] == 0xFF && jpeg[at] == 0xDA)
            return at - 1;
    return 0;
}

Bytes Head(const Bytes& bytes, std::size_t length)
{
    return Bytes(bytes.begin(), bytes.begin() + length);
}

struct Cut {
    const char* name;
    std::function<Bytes(const Bytes& whole)> make;
    bool complete; // every scan's image data is there
};

const Cut kCuts[] = {
    {"whole", [](const Bytes& whole) { return whole; }, true},
    {"marked", [](const Bytes& whole) { return test::WithPassMark(whole); }, true},
    {"without_end_marker", [](const Bytes& whole) { return Head(whole, whole.size() - 2); }, true},
    {"without_end_marker_marked",
     [](const Bytes& whole) { return test::WithPassMark(Head(whole, whole.size() - 2)); }, true},
    {"at_90_percent", [](const Bytes& whole) { return Head(whole, whole.size() * 9 / 10); }, false},
    {"at_90_percent_marked",
     [](const Bytes& whole) { return test::WithPassMark(Head(whole, whole.size() * 9 / 10)); }, false},
    {"halfway_through_last_scan",
     [](const Bytes& whole) { return Head(whole, (LastScanStart(whole) + whole.size()) / 2); }, false},
    // Between two scans, for a progressive file.
    {"before_last_scan", [](const Bytes& whole) { return Head(whole, LastScanStart(whole)); }, false},
    {"before_last_scan_marked",
     [](const Bytes& whole) { return test::WithPassMark(Head(whole, LastScanStart(whole))); }, false},
};

void PrintTo(const Variant& v, std::ostream* out)
{
    *out << v.name;
}
void PrintTo(const Cut& c, std::ostream* out)
{
    *out << c.name;
}

// What loading the file gives, in the three channels of a loaded photo.
cv::Mat LoadedFromFile(const std::filesystem::path& path)
{
    cv::Mat loaded = cv::imread(path.string(), cv::IMREAD_ANYCOLOR);
    if (loaded.channels() == 1)
        cv::cvtColor(loaded, loaded, cv::COLOR_GRAY2BGR);
    return loaded;
}

class JpegDataEndTest : public testing::TestWithParam<std::tuple<Variant, Cut>> {
protected:
    test::TempDir m_dir;
};

TEST_P(JpegDataEndTest, LoadsAsTheFileLoaderOrIsRefused)
{
    const auto& [variant, cut] = GetParam();
    Bytes whole = variant.make(test::ReadBytes(test::TestPhotograph("id_white_01.jpg")));
    ASSERT_GT(LastScanStart(whole), 0u);
    ASSERT_EQ(whole[whole.size() - 2], 0xFF);
    ASSERT_EQ(whole[whole.size() - 1], 0xD9);
    Bytes bytes = cut.make(whole);
    const auto path = m_dir / "photo.jpg";
    test::WriteBytes(path, bytes);

    DecodedPhoto decoded = DecodePhoto(bytes);
    if (cut.complete) {
        cv::Mat fromFile = LoadedFromFile(path);
        ASSERT_FALSE(decoded.image.empty());
        ASSERT_EQ(decoded.image.size(), fromFile.size());
        EXPECT_EQ(cv::norm(decoded.image, fromFile, cv::NORM_INF), 0);
        return;
    }
    EXPECT_TRUE(decoded.image.empty());
    if (bytes.size() < 31744) { // the CMYK one is larger: the size rule would come first
        CheckResult result = RunCheckSequence(path, {test::InstalledCascade(), nullptr, std::nullopt});
        EXPECT_EQ(VerdictName(result.verdict), VerdictName(Verdict::Load));
        EXPECT_EQ(result.message.box, MessageBoxKind::Dialog);
    }
}

INSTANTIATE_TEST_SUITE_P(Cuts, JpegDataEndTest,
                         testing::Combine(testing::ValuesIn(kVariants), testing::ValuesIn(kCuts)),
                         [](const testing::TestParamInfo<std::tuple<Variant, Cut>>& info) {
                             return std::string(std::get<0>(info.param).name) + "_"
                                    + std::get<1>(info.param).name;
                         });

// The photo without its end marker checks exactly as the whole photo: the same verdict, face,
// crop and working JPEG.
TEST(JpegDataEnd, PhotoWithoutEndMarkerChecksAsTheWholePhoto)
{
    for (const char* name :
         {"id_white_01.jpg", "id_white_02.jpg", "id_white_03.jpg", "portrait_grey_white_bg_01.jpg"}) {
        const auto path = test::TestPhotograph(name);
        Bytes whole = test::ReadBytes(path);
        Bytes cut = Head(whole, whole.size() - 2);
        const CheckOptions options{test::InstalledCascade(), nullptr, std::nullopt};
        CheckResult expected = RunCheckSequence(whole, name, options);
        CheckResult result = RunCheckSequence(cut, name, options);
        EXPECT_EQ(VerdictName(result.verdict), VerdictName(expected.verdict)) << name;
        EXPECT_EQ(result.face, expected.face) << name;
        EXPECT_EQ(result.crop, expected.crop) << name;
        EXPECT_EQ(result.workingJpeg, expected.workingJpeg) << name;
    }
}

} // namespace
} // namespace pravik
