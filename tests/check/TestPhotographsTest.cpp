/*
 * Checks the stored test photographs from file to verdict, with the real cascade, and so guards
 * the photographs as much as the rules. Where the check got as far as decoding, its pixels are
 * also compared with those that OpenCV loads from the same file.
 */
#include "check/CheckSequence.h"
#include "check/FaceDetection.h"
#include "tests/check/TestFiles.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

namespace {

using pravik::Verdict;

struct PhotographCase {
    const char* file;
    Verdict verdict;
};

void PrintTo(const PhotographCase& c, std::ostream* os)
{
    *os << c.file;
}

class TestPhotographsTest : public testing::TestWithParam<PhotographCase> { };

TEST_P(TestPhotographsTest, Verdict)
{
    auto path = pravik::test::TestPhotograph(GetParam().file);
    // Holds the classifier for the whole test, because the options below receive only a bare
    // pointer to it.
    auto cascade = pravik::LoadCascade(pravik::test::InstalledCascade());
    pravik::CheckResult result = pravik::RunCheckSequence(path, {{}, cascade.get()});
    EXPECT_EQ(pravik::VerdictName(result.verdict), pravik::VerdictName(GetParam().verdict));

    // Decoding the bytes read once gives what loading the file gives.
    if (!result.photo.empty()) {
        cv::Mat loaded = cv::imread(path.string(), cv::IMREAD_ANYCOLOR);
        // The check hands out three channels even for a grey file, and cv::norm needs both images
        // to have the same type.
        if (loaded.channels() == 1)
            cv::cvtColor(loaded, loaded, cv::COLOR_GRAY2BGR);
        // The infinity norm is the largest difference in any channel of any pixel, so 0 means
        // identical images.
        EXPECT_EQ(cv::norm(result.photo, loaded, cv::NORM_INF), 0);
    }
}

// The photographs without a face are expected to fail on their background, which shows that this
// rule is reported ahead of the search for faces.
INSTANTIATE_TEST_SUITE_P(
    Photographs, TestPhotographsTest,
    testing::Values(
        PhotographCase{"id_white_01.jpg", Verdict::Pass}, PhotographCase{"id_white_02.jpg", Verdict::Pass},
        PhotographCase{"id_white_03.jpg", Verdict::Pass}, PhotographCase{"id_white_04.jpg", Verdict::Pass},
        PhotographCase{"id_white_05.jpg", Verdict::Pass}, PhotographCase{"id_white_06.jpg", Verdict::Pass},
        PhotographCase{"id_white_07.jpg", Verdict::Pass}, PhotographCase{"id_white_08.jpg", Verdict::Pass},
        PhotographCase{"id_white_smiling_01.jpg", Verdict::Pass},
        PhotographCase{"portrait_grey_white_bg_01.jpg", Verdict::Pass},
        PhotographCase{"portrait_lilac_bg_01.jpg", Verdict::Pass},
        PhotographCase{"id_lightgrey_bg_01.jpg", Verdict::Background},
        PhotographCase{"id_lightgrey_bg_02.jpg", Verdict::Background},
        PhotographCase{"noface_brick_grey.jpg", Verdict::Background},
        PhotographCase{"noface_building.jpg", Verdict::Background},
        PhotographCase{"noface_cat.jpg", Verdict::Background},
        PhotographCase{"portrait_lilac_bg_02.jpg", Verdict::Background},
        PhotographCase{"portrait_clock_bg_05.jpg", Verdict::Background},
        PhotographCase{"portrait_grey_bg_05.jpg", Verdict::Background},
        PhotographCase{"portrait_official_obama_bg_02.jpg", Verdict::Background},
        PhotographCase{"edge_toolarge_file_01.jpg", Verdict::Size},
        PhotographCase{"edge_toosmall_pixels_01.jpg", Verdict::MinSize}),
    [](const testing::TestParamInfo<PhotographCase>& test) {
        // GoogleTest accepts only letters, digits and underscores in these names, so the extension
        // is cut off: "id_white_01.jpg" becomes "id_white_01". What is left must be unique, so two
        // files may not differ in their extension alone.
        std::string name = test.param.file;
        name = name.substr(0, name.find('.'));
        return name;
    });

} // namespace
