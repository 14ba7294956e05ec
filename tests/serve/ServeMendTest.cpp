// Photos sent with ?whiten=1 and ?frame=1: mended before their check on every photo route, with
// ?prepare=1 too, and answered as pravik-check --whiten --frame answers.
#include "check/WhitenBackdrop.h"
#include "report/MendedPreview.h"
#include "tests/check/LargePhotos.h"
#include "tests/serve/ServeProcess.h"
#include "tests/serve/TestClient.h"

#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>

#include <gtest/gtest.h>

namespace pravik {
namespace {

using test::ServeProcess;
namespace http = boost::beast::http;

// One service answers all the tests of this suite, so none may rely on its counters or log
// starting empty.
class ServeMendTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_server = new ServeProcess({"--workers", "2"}); }
    static void TearDownTestSuite() { delete s_server; }
    void SetUp() override
    {
        // Skipping in SetUp keeps the test body from running. The preview test below stands
        // outside the fixture and runs in either build.
        if (!WhiteningAvailable())
            GTEST_SKIP() << "built without OpenCV's ximgproc";
    }
    static unsigned short Port() { return s_server->Port(); }
    static std::string Photo(const char* name) { return test::ReadFile(test::TestPhotograph(name).string()); }

    // A pointer, because the service is to start with the suite and not during static
    // initialisation, before any test is chosen.
    static ServeProcess* s_server;
};

ServeProcess* ServeMendTest::s_server = nullptr;

// Whitening has to reach check, export and explain alike, each of which reports the verdict on the
// mended photo.
TEST_F(ServeMendTest, AGreyBackdropIsWhitenedOnEveryPhotoRoute)
{
    const std::string grey = Photo("id_lightgrey_bg_01.jpg");
    for (const char* query : {"?whiten=1", "?frame=1&whiten=1&prepare=1"}) {
        const test::Reply checked = test::Post(Port(), std::string("/v1/check") + query, grey, "image/jpeg");
        ASSERT_EQ(checked.result_int(), 200) << query << ": " << checked.body();
        const auto report = nlohmann::json::parse(checked.body());
        EXPECT_EQ(report["verdict"], "pass") << query;
        ASSERT_TRUE(report.contains("whitened")) << query;
        // The second query asks for framing too, but this photo needs none: a step that changed
        // nothing is left out of the report.
        EXPECT_FALSE(report.contains("framed")) << query;
    }
    const test::Reply exported = test::Post(Port(), "/v1/export?whiten=1", grey, "image/jpeg");
    ASSERT_EQ(exported.result_int(), 200) << exported.body();
    EXPECT_EQ(exported["Pravik-Verdict"], "pass");
    EXPECT_EQ(exported[http::field::content_type], "image/jpeg");
    const test::Reply explained = test::Post(Port(), "/v1/explain?whiten=1", grey, "image/jpeg");
    EXPECT_EQ(explained.result_int(), 200);
    EXPECT_EQ(explained["Pravik-Verdict"], "pass");

    // A 0 turns the step off. It also shows that the photo fails as it stands, so the passes above
    // are owed to the whitening.
    const test::Reply unasked = test::Post(Port(), "/v1/check?whiten=0", grey, "image/jpeg");
    EXPECT_EQ(nlohmann::json::parse(unasked.body())["verdict"], "background");
}

// A backdrop that cannot be whitened is no error of the request: the answer is still 200, with the
// verdict on the photo as sent and the reason beside it.
TEST_F(ServeMendTest, ARefusalSaysWhyAndKeepsTheVerdict)
{
    const test::Reply reply =
        test::Post(Port(), "/v1/check?whiten=1", Photo("portrait_clock_bg_05.jpg"), "image/jpeg");
    ASSERT_EQ(reply.result_int(), 200);
    const auto report = nlohmann::json::parse(reply.body());
    EXPECT_EQ(report["verdict"], "background");
    EXPECT_EQ(report["whiten_refused"]["reason"], "backdrop-not-plain");
}

// The page shows what the steps made of a photo before the candidate uses it, also when it still
// fails; only a pass is handed out to keep.
TEST_F(ServeMendTest, TheMendedPhotoIsShownWhateverItsVerdictAndExportedOnlyOnAPass)
{
    const test::Bytes far = test::DistantPortrait("id_lightgrey_bg_01.jpg", 60);
    const std::string distant(far.begin(), far.end());
    // `mended` says whether the report should hold the mended photo. The export has no field here,
    // since it follows from the verdict.
    struct Case {
        const char* query;
        std::string photo;
        const char* verdict;
        bool mended;
    };
    // The parts of `with` come in either order and with the comma plain or as %2C. The first two
    // cases send the same photo: whitening alone leaves the face too narrow, and framing as well
    // makes it pass.
    const Case cases[] = {
        {"?whiten=1&with=mended,export", distant, "face-width", true}, // whitened, still too far away
        {"?frame=1&whiten=1&with=mended%2Cexport,explanation", distant, "pass", true},
        {"?with=export,mended", distant, "background", false},                             // nothing asked
        {"?whiten=1&with=mended", Photo("portrait_clock_bg_05.jpg"), "background", false}, // refused
    };
    for (const Case& c : cases) {
        const test::Reply reply =
            test::Post(Port(), std::string("/v1/check") + c.query, c.photo, "image/jpeg");
        ASSERT_EQ(reply.result_int(), 200) << c.query << ": " << reply.body();
        const auto report = nlohmann::json::parse(reply.body());
        EXPECT_EQ(report["verdict"], c.verdict) << c.query;
        EXPECT_EQ(report.contains("export"), report["verdict"] == "pass") << c.query;
        // Stops the test on a mismatch, as the lines below read the field and decode it.
        ASSERT_EQ(report.contains("mended"), c.mended) << c.query;
        if (!c.mended)
            continue;
        const std::string png = test::FromBase64(report["mended"]);
        // The eight bytes that open every PNG file.
        EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n") << c.query;
        const cv::Mat shown = cv::imdecode(test::Bytes(png.begin(), png.end()), cv::IMREAD_COLOR);
        ASSERT_FALSE(shown.empty()) << c.query;
        // The photo that was checked, framed or not.
        EXPECT_EQ(shown.cols, report["width"]) << c.query;
        EXPECT_EQ(shown.rows, report["height"]) << c.query;
        // The top left corner shows only backdrop. OpenCV decodes to BGR, so channel 1 is green; a
        // mean of 250 or more out of 255 is nearly white, which the grey of the upload would not
        // reach.
        EXPECT_GE(cv::mean(shown(cv::Rect(0, 0, 10, 10)))[1], 250) << c.query << ": the backdrop whitened";
    }
}

// Calls the preview directly with a made-up result, so it needs neither a service nor a photo.
TEST(MendedPreview, ALargeMendedPhotoIsShownAtMostAtItsSizeForLooking)
{
    CheckResult result;
    result.mending.emplace();
    result.mending->framed = cv::Rect(0, 0, 3000, 2000);
    result.mending->after = cv::Mat(2000, 3000, CV_8UC3, cv::Scalar(40, 90, 200));
    const std::vector<unsigned char> png = MendedPreviewPng(result);
    const cv::Mat shown = cv::imdecode(png, cv::IMREAD_COLOR);
    // The longer side is brought down to the maximum and the other keeps the proportion: 2000 of
    // 3000 is two thirds of it.
    EXPECT_EQ(shown.size(), cv::Size(kMendedPreviewMaxSide, kMendedPreviewMaxSide * 2 / 3));
    // Shrinking an even colour does not change it and PNG loses nothing, so the pixel can be
    // compared exactly. It would also show red and blue swapped.
    EXPECT_EQ(shown.at<cv::Vec3b>(100, 100), cv::Vec3b(40, 90, 200));

    result.mending->framed.reset(); // nothing was changed: nothing to show
    EXPECT_TRUE(MendedPreviewPng(result).empty());
}

// The same photo goes through the command line program and the service with the same two steps,
// and the reports must agree in every field but the file name.
TEST_F(ServeMendTest, AnswersAsPravikCheckDoes)
{
    test::TempDir dir;
    const std::string grey = Photo("id_lightgrey_bg_01.jpg");
    test::WriteBytes(dir / "grey.jpg", test::Bytes(grey.begin(), grey.end()));
    const std::string command = std::string("'") + PRAVIK_CHECK_PROGRAM + "' --json --whiten --frame '"
                                + (dir / "grey.jpg").string() + "' >'" + (dir / "out.jsonl").string()
                                + "' 2>/dev/null </dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    auto batch = nlohmann::json::parse(test::ReadFile((dir / "out.jsonl").string()));
    // Names the photo as each side received it, which differs between a path and an upload, so it
    // is taken out of both before comparing.
    batch.erase("file");
    auto served =
        nlohmann::json::parse(test::Post(Port(), "/v1/check?whiten=1&frame=1", grey, "image/jpeg").body());
    served.erase("file");
    // Compared as parsed values, so spacing and the order of the fields play no part.
    EXPECT_EQ(served, batch);
}

} // namespace
} // namespace pravik
