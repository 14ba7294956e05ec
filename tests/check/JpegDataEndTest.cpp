// JPEGs cut short, built from a test photograph: whatever libjpeg reads completely loads exactly as
// loading the file does, whatever ends before its image data is complete is refused.
#include "check/CheckSequence.h"
#include "check/JpegDecode.h"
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
    // The standard handler ends the process on a libjpeg error, so there is no failure path below.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    // With a null buffer and size 0, jpeg_mem_dest allocates the output itself and enlarges it as
    // needed; the caller has to free it.
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = bgr.cols;
    info.image_height = bgr.rows;
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    // Must follow in_color_space, from which it chooses the colour space of the file.
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(bgr.cols * 4);
    for (int y = 0; y < bgr.rows; ++y) {
        for (int x = 0; x < bgr.cols; ++x) {
            const cv::Vec3b& p = bgr.at<cv::Vec3b>(y, x);
            // OpenCV stores blue, green, red; the row takes red, green, blue and then 255 as the
            // fourth channel.
            row[x * 4] = p[2], row[x * 4 + 1] = p[1], row[x * 4 + 2] = p[0], row[x * 4 + 3] = 255;
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    // The pointer and size describe the whole file only after jpeg_finish_compress, which flushes
    // the last bytes. The copy has to be made before the buffer is freed.
    Bytes bytes(out, out + size);
    jpeg_destroy_compress(&info);
    // jpeg_destroy_compress leaves this buffer alone; it came from malloc, hence free and not
    // delete.
    std::free(out);
    return bytes;
}

// Decodes and encodes again, so the pixels differ slightly from the stored photo. That does no
// harm, as the tests compare two decoders on the same bytes and never with the original.
Bytes Reencoded(const Bytes& stored, std::vector<int> params)
{
    Bytes bytes;
    cv::imencode(".jpg", cv::imdecode(stored, cv::IMREAD_COLOR), bytes, params);
    return bytes;
}

// One way to write a JPEG. Each is combined with every cut below.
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
         // Restart markers run from FF D0 to FF D7, so they are not mistaken for the FF DA that
         // LastScanStart looks for.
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
    // Walks back from the end and returns the position of the FF, so cutting there removes the
    // whole scan header. The data must not be empty, or size() - 1 would wrap. 0 means that no
    // scan was found.
    for (std::size_t at = jpeg.size() - 1; at > 0; --at)
        if (jpeg[at - 1] == 0xFF && jpeg[at] == 0xDA)
            return at - 1;
    return 0;
}

Bytes Head(const Bytes& bytes, std::size_t length)
{
    // The length must not exceed the size of the data.
    return Bytes(bytes.begin(), bytes.begin() + length);
}

// One way to cut a file short, and whether it still has to load afterwards.
struct Cut {
    const char* name;
    std::function<Bytes(const Bytes& whole)> make;
    bool complete; // every scan's image data is there
};

// Taking off two bytes removes just the end marker, FF D9, so the image data stays whole. Halfway
// is the mean of the scan's start and the file's size: a scan at 1000 in 9000 bytes is cut at
// 5000. The marked cuts add the pass mark after cutting, so the bytes of the mark must not pass
// for the missing image data. A baseline file has a single scan, so cutting before it leaves
// headers alone.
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
    // IMREAD_ANYCOLOR keeps a grey file at one channel and still applies the EXIF orientation.
    cv::Mat loaded = cv::imread(path.string(), cv::IMREAD_ANYCOLOR);
    // The decoded photo has three channels even for a grey file; cv::norm needs both images to
    // have the same type.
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
    // These three checks guard the cuts: they need a scan to cut at and FF D9 as the last two
    // bytes. Were something to follow the end marker, dropping two bytes would leave the marker in
    // place.
    ASSERT_GT(LastScanStart(whole), 0u);
    ASSERT_EQ(whole[whole.size() - 2], 0xFF);
    ASSERT_EQ(whole[whole.size() - 1], 0xD9);
    Bytes bytes = cut.make(whole);
    const auto path = m_dir / "photo.jpg";
    // The same bytes go to disk for imread and for the check that takes a path, and straight from
    // memory to DecodePhoto.
    test::WriteBytes(path, bytes);

    DecodedPhoto decoded = DecodePhoto(bytes);
    if (cut.complete) {
        cv::Mat fromFile = LoadedFromFile(path);
        ASSERT_FALSE(decoded.image.empty());
        // Sizes are asserted first because cv::norm throws on images of different sizes.
        ASSERT_EQ(decoded.image.size(), fromFile.size());
        // The largest difference of any channel of any pixel; 0 means that the images are
        // identical.
        EXPECT_EQ(cv::norm(decoded.image, fromFile, cv::NORM_INF), 0);
        return;
    }
    EXPECT_TRUE(decoded.image.empty());
    // Where only the missing data can stop the photo, the whole check has to end with the load
    // verdict and its dialog.
    if (bytes.size() < 31744) { // the CMYK one is larger: the size rule would come first
        CheckResult result = RunCheckSequence(path, {test::InstalledCascade(), nullptr});
        // Comparing names instead of enumerators makes a failure readable.
        EXPECT_EQ(VerdictName(result.verdict), VerdictName(Verdict::Load));
        EXPECT_EQ(result.message.box, MessageBoxKind::Dialog);
    }
}

// The decoder that keeps libjpeg's messages gives what OpenCV's gives, at every scale, also where
// the bytes end early and OpenCV makes rows up.
TEST_P(JpegDataEndTest, DecodesAsOpenCvDoes)
{
    const auto& [variant, cut] = GetParam();
    const Bytes bytes = cut.make(variant.make(test::ReadBytes(test::TestPhotograph("id_white_01.jpg"))));
    // Despite their names, the grayscale flags only choose the scale here: together with
    // IMREAD_ANYCOLOR a colour file stays in colour. Denominator 1 needs no flag.
    for (const auto& [denominator, flag] : {std::pair{1, 0},
                                            {2, cv::IMREAD_REDUCED_GRAYSCALE_2},
                                            {4, cv::IMREAD_REDUCED_GRAYSCALE_4},
                                            {8, cv::IMREAD_REDUCED_GRAYSCALE_8}}) {
        SCOPED_TRACE(denominator);
        const cv::Mat ours = DecodeJpeg(bytes, denominator);
        const cv::Mat opencv = cv::imdecode(bytes, cv::IMREAD_ANYCOLOR | flag);
        ASSERT_EQ(ours.size(), opencv.size());
        // Both decoders giving nothing counts as agreement: the sizes are equal and there are no
        // pixels to compare.
        if (!ours.empty()) {
            ASSERT_EQ(ours.type(), opencv.type());
            EXPECT_EQ(cv::norm(ours, opencv, cv::NORM_INF), 0);
        }
    }
}

// Every EXIF orientation, and segments that OpenCV reads in part or not at all.
TEST(JpegDecode, OrientsAsOpenCvDoes)
{
    const Bytes photo = test::ReadBytes(test::TestPhotograph("id_white_01.jpg"));
    // Puts the segment directly after the two bytes of the start marker; the photo's own segments
    // follow it.
    auto withApp1 = [&](Bytes segment) {
        // The length field counts its own two bytes but not the marker. An Exif segment from below
        // has 44 bytes, so 46 is written, as 00 2E.
        const std::size_t length = segment.size() + 2;
        Bytes jpeg(photo.begin(), photo.begin() + 2);
        jpeg.insert(jpeg.end(), {0xFF, 0xE1, static_cast<unsigned char>(length >> 8),
                                 static_cast<unsigned char>(length)});
        jpeg.insert(jpeg.end(), segment.begin(), segment.end());
        jpeg.insert(jpeg.end(), photo.begin() + 2, photo.end());
        return jpeg;
    };
    // Builds a small Exif segment in either byte order. Offsets count from the byte-order letters,
    // after the six bytes of "Exif": two letters, the number 0x2A and the offset itself take 8
    // bytes, so a directory at 8 follows at once.
    auto exif = [](bool intel, unsigned char orientation, std::uint32_t ifd = 8) {
        Bytes s = {'E', 'x', 'i', 'f', 0, 0};
        // Intel order puts the low byte first: 0x0112 becomes 12 01, and 01 12 in Motorola order.
        auto u16 = [&](unsigned v) {
            intel ? s.insert(s.end(), {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)})
                  : s.insert(s.end(), {static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)});
        };
        // The two halves follow the same order as the bytes within them.
        auto u32 = [&](std::uint32_t v) {
            intel ? (u16(v & 0xFFFF), u16(v >> 16)) : (u16(v >> 16), u16(v & 0xFFFF));
        };
        const unsigned char order = intel ? 'I' : 'M';
        s.insert(s.end(), {order, order});
        u16(0x2A);
        u32(ifd);
        u16(2);                                                // entries
        // A SHORT takes the first two bytes of the four-byte value field in both byte orders, so
        // the zero padding comes after it.
        u16(0x0112), u16(3), u32(1), u16(orientation), u16(0); // orientation, SHORT, 1
        u16(0x010F), u16(2), u32(40), u32(4000);               // make, ASCII, far past the end
        u32(0);
        return s;
    };
    std::vector<Bytes> segments;
    // Even orientations are written in Intel order and odd ones in Motorola order, so both are
    // covered. 0 and 9 lie outside the defined range of 1 to 8.
    for (unsigned char orientation = 0; orientation <= 9; ++orientation)
        segments.push_back(exif(orientation % 2 == 0, orientation));
    // The segment has 44 bytes, so the orientation 6 in it cannot be reached through an offset of
    // 4000.
    segments.push_back(exif(true, 6, 4000));                           // its directory past the end
    segments.push_back({'E', 'x', 'i', 'f', 0, 0});                    // nothing after the header
    segments.push_back({'h', 't', 't', 'p', ':', '/', '/', 'n', 's'}); // XMP, not Exif
    int turned = 0;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        SCOPED_TRACE(i);
        const Bytes jpeg = withApp1(segments[i]);
        const cv::Mat ours = DecodeJpeg(jpeg);
        const cv::Mat opencv = cv::imdecode(jpeg, cv::IMREAD_ANYCOLOR);
        ASSERT_EQ(ours.size(), opencv.size());
        EXPECT_EQ(cv::norm(ours, opencv, cv::NORM_INF), 0);
        // The stored portrait is taller than wide, so a wider result means that a quarter turn was
        // applied.
        turned += ours.cols > ours.rows;
    }
    // Agreement alone would also hold if neither decoder turned anything; the count rules that
    // out. It also shows that the 6 behind the bad offset was ignored, or there would be 5.
    EXPECT_EQ(turned, 4) << "orientations 5 to 8 turn the portrait";
}

// Six variants with nine cuts give 54 cases for each of the two parameterised tests.
INSTANTIATE_TEST_SUITE_P(Cuts, JpegDataEndTest,
                         testing::Combine(testing::ValuesIn(kVariants), testing::ValuesIn(kCuts)),
                         [](const testing::TestParamInfo<std::tuple<Variant, Cut>>& test) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so the names in both tables must keep to them:
                             // "cmyk_at_90_percent", for example. They must also be unique.
                             return std::string(std::get<0>(test.param).name) + "_"
                                    + std::get<1>(test.param).name;
                         });

// The photo without its end marker checks exactly as the whole photo: the same verdict, face,
// crop and working JPEG.
TEST(JpegDataEnd, PhotoWithoutEndMarkerChecksAsTheWholePhoto)
{
    for (const char* name :
         {"id_white_01.jpg", "id_white_02.jpg", "id_white_03.jpg", "portrait_grey_white_bg_01.jpg"}) {
        const auto path = test::TestPhotograph(name);
        Bytes whole = test::ReadBytes(path);
        // Drops the end marker alone, FF D9.
        Bytes cut = Head(whole, whole.size() - 2);
        const CheckOptions options{test::InstalledCascade(), nullptr};
        // Both runs get the same name and options, so only the two missing bytes can make a
        // difference.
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
