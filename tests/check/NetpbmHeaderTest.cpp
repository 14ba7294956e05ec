// The Netpbm header as the decode bounds read it, beside what the decoder makes of the same file.
#include "check/DecodeBounds.h"
#include "tests/check/TestFiles.h"

#include <opencv2/imgcodecs.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace pravik {
namespace {

// One file and the size its header declares. Header and pixels are kept apart to be readable and
// are joined by the test.
struct NetpbmCase {
    const char* what;
    std::string header;
    std::string pixels;
    std::optional<cv::Size> declared; // none: the decoder takes no such header
};

void PrintTo(const NetpbmCase& c, std::ostream* out)
{
    *out << c.what;
}

class NetpbmHeaderTest : public testing::TestWithParam<NetpbmCase> { };

TEST_P(NetpbmHeaderTest, ReadAsTheDecoderReadsIt)
{
    const NetpbmCase& c = GetParam();
    const std::string file = c.header + c.pixels;
    test::Bytes bytes(file.begin(), file.end());

    auto declared = ReadDeclaredImage(bytes);
    // Stops here on a mismatch; past this line either both sizes exist or neither does, so the
    // dereferences below are valid.
    ASSERT_EQ(declared.has_value(), c.declared.has_value());
    if (declared) {
        EXPECT_EQ(declared->width, std::uint64_t(c.declared->width));
        EXPECT_EQ(declared->height, std::uint64_t(c.declared->height));
    }
    // The 9999 x 30000 case ends here, after its header has been compared: decoding it would mean
    // almost 300 million pixels.
    if (c.declared && c.declared->area() > 100)
        return; // too large to decode here
    cv::Mat decoded = cv::imdecode(bytes, cv::IMREAD_ANYCOLOR);
    // Ties the header reader to OpenCV itself: a header it refuses must also give an empty image,
    // and one it accepts must decode.
    EXPECT_EQ(decoded.empty(), !c.declared.has_value());
    if (c.declared) {
        EXPECT_EQ(decoded.size(), *c.declared);
    }
}

// The pixel strings match the declared sizes: a P4 row of 8 pixels is one byte, so two rows are
// "ab", and two samples of sixteen bits are "abcd". In "3x2x255x" each x is used up as the end of
// a number. "P5 3 2 255" is refused because no character ends the 255. The width 2147483648 is one
// more than a signed 32-bit integer holds.
INSTANTIATE_TEST_SUITE_P(
    Headers, NetpbmHeaderTest,
    testing::Values(NetpbmCase{"plain", "P5 3 2 255\n", "abcdef", cv::Size(3, 2)},
                    NetpbmCase{"comments before numbers", "P2 # by hand\n3 # wide\n2\n255\n", "1 2 3 4 5 6 ",
                               cv::Size(3, 2)},
                    // Found by fuzzing: the "#" after 3 ends the width, so 1 is the height.
                    NetpbmCase{"hash right after a number", "P2\n3#1\n1113#\n", "1P2\n3 ", cv::Size(3, 1)},
                    NetpbmCase{"hash ending a width of 9999", "P5\n9999#30000\n255\n", "",
                               cv::Size(9999, 30000)},
                    NetpbmCase{"any character ends a number", "P5 3x2x255x", "abcdef", cv::Size(3, 2)},
                    NetpbmCase{"bitmap, without largest value", "P4 8 2\n", "ab", cv::Size(8, 2)},
                    NetpbmCase{"sixteen-bit samples", "P5 1 2 65535\n", "abcd", cv::Size(1, 2)},
                    NetpbmCase{"header ends within its last number", "P5 3 2 255", "", std::nullopt},
                    NetpbmCase{"largest value 0", "P5 3 2 0\n", "abcdef", std::nullopt},
                    NetpbmCase{"largest value 65536", "P5 3 2 65536\n", "abcdef", std::nullopt},
                    NetpbmCase{"width 0", "P5 0 2 255\n", "abcdef", std::nullopt},
                    NetpbmCase{"negative height", "P5 3 -2 255\n", "abcdef", std::nullopt},
                    NetpbmCase{"width beyond 32 bits", "P5 2147483648 2 255\n", "abcdef", std::nullopt},
                    NetpbmCase{"comment to the end of the file", "P5 3 # 2 255", "", std::nullopt}));

} // namespace
} // namespace pravik
