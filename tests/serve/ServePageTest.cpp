// The page for candidates and the API's description: served from the program itself, loading
// nothing from elsewhere, and off under --no-page.
#include "check/PhotoRules.h"
#include "tests/serve/ServeProcess.h"
#include "tests/serve/TestClient.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <regex>

namespace pravik {
namespace {

using test::ServeProcess;
namespace http = boost::beast::http;

struct Served {
    const char* target;
    const char* contentType;
};

// Two tests walk this table: one expects each path with exactly this content type, the other
// expects 404 for the same paths under --no-page. A path added here is covered by both.
constexpr Served kPageFiles[] = {
    {"/", "text/html; charset=utf-8"},
    {"/page.css", "text/css; charset=utf-8"},
    {"/page.js", "text/javascript; charset=utf-8"},
    {"/service.js", "text/javascript; charset=utf-8"},
    {"/device.js", "text/javascript; charset=utf-8"},
    {"/rules.js", "text/javascript; charset=utf-8"},
    {"/mend.js", "text/javascript; charset=utf-8"},
    {"/trusted.js", "text/javascript; charset=utf-8"},
    {"/worker.js", "text/javascript; charset=utf-8"},
    {"/offline.js", "text/javascript; charset=utf-8"},
    {"/favicon.svg", "image/svg+xml"},
};

TEST(ServePageTest, ThePageComesWhole)
{
    ServeProcess server({"--workers", "1"});
    for (const Served& file : kPageFiles) {
        SCOPED_TRACE(file.target);
        const test::Reply reply = test::Get(server.Port(), file.target);
        // A failed ASSERT leaves the whole test, not just this round, so the files after it in the
        // table go unchecked in that run.
        ASSERT_EQ(reply.result_int(), 200);
        EXPECT_EQ(reply[http::field::content_type], file.contentType);
        // Nothing from another origin: no CDN, no web font, no absolute address (an SVG names its
        // namespace, which is no request).
        const std::string body = std::regex_replace(reply.body(), std::regex("xmlns=\"[^\"]*\""), "");
        EXPECT_FALSE(std::regex_search(body, std::regex("[a-z]+://|[\"'(]//"))) << "another origin";
        // This looks at the body as served, and a relative address fails too: a stylesheet with
        // url(/back.png) would be reported.
        EXPECT_EQ(reply.body().find("url("), std::string::npos);
    }
    const std::string html = test::Get(server.Port(), "/").body();
    // The policy refuses inline script and style, so the page must have none.
    EXPECT_FALSE(std::regex_search(html, std::regex("<script(?![^>]*\\bsrc=)"))) << "inline script";
    // The whitespace in front keeps the match to whole attribute names: style= and onclick= are
    // found, data-style= is not. In the script pattern above, the lookahead cannot run past the
    // closing bracket of its own tag, so a src on a later tag does not excuse an inline script.
    EXPECT_FALSE(std::regex_search(html, std::regex("<style|\\sstyle=|\\son[a-z]+=")))
        << "inline style or handler";
    EXPECT_NE(html.find("lang=\"zh-CN\""), std::string::npos);
    // Every control is labelled for a screen reader.
    for (const char* input : {"photo-file", "photo-camera"})
        EXPECT_NE(html.find(std::string("for=\"") + input + "\""), std::string::npos) << input;
}

TEST(ServePageTest, EveryAnswerAllowsOnlyItsOwnOrigin)
{
    ServeProcess server({"--workers", "1"});
    // The list mixes page files, API routes and a path that is not served, because the headers
    // have to be on error answers as well. The status is therefore left unchecked here.
    for (const char* target : {"/", "/page.js", "/openapi.json", "/healthz", "/nowhere"}) {
        const test::Reply reply = test::Get(server.Port(), target);
        const std::string policy(reply["Content-Security-Policy"]);
        EXPECT_NE(policy.find("default-src 'self'"), std::string::npos) << target;
        // The bare word also matches inside 'wasm-unsafe-eval', so /worker.js, whose policy
        // carries that source, cannot join this list and has its own test below.
        EXPECT_EQ(policy.find("unsafe"), std::string::npos) << target;
        EXPECT_NE(policy.find("require-trusted-types-for 'script'"), std::string::npos) << target;
        EXPECT_EQ(reply["X-Content-Type-Options"], "nosniff") << target;
    }
}

TEST(ServePageTest, OnlyTheWorkerMayCompileTheModule)
{
    ServeProcess server({"--workers", "1"});
    // The header is copied into a string because the reply is a temporary that is gone at the end
    // of this statement; a view into it would dangle.
    const std::string policy(test::Get(server.Port(), "/worker.js")["Content-Security-Policy"]);
    EXPECT_NE(policy.find("script-src 'self' 'wasm-unsafe-eval'"), std::string::npos) << policy;
    // Once the one permitted source is cut out, the word may not occur again, so 'unsafe-inline'
    // or 'unsafe-eval' beside it would still fail.
    EXPECT_EQ(std::regex_replace(policy, std::regex("'wasm-unsafe-eval'"), "").find("unsafe"),
              std::string::npos)
        << policy;
}

TEST(ServePageTest, TheDescriptionIsTheOneInDocs)
{
    ServeProcess server({"--workers", "1"});
    const test::Reply reply = test::Get(server.Port(), "/openapi.json");
    ASSERT_EQ(reply.result_int(), 200);
    EXPECT_EQ(reply[http::field::content_type], "application/json");
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both documents in full.
    EXPECT_TRUE(reply.body() == test::ReadFile(PRAVIK_OPENAPI_FILE));
}

// The page shows the rules from here, so these must be the figures the checks apply.
TEST(ServePageTest, TheRulesAreTheChecksOwn)
{
    ServeProcess server({"--workers", "1"});
    const test::Reply reply = test::Get(server.Port(), "/v1/rules");
    ASSERT_EQ(reply.result_int(), 200);
    EXPECT_EQ(reply[http::field::content_type], "application/json");
    const auto rules = nlohmann::json::parse(reply.body());
    // The right-hand sides are constants compiled into this test, while the left-hand ones come
    // from the running program. The two agree only when both were built with the same figures.
    EXPECT_EQ(rules["file_size_limit_bytes"], kPhotoFileSizeLimit);
    EXPECT_EQ(rules["stated_file_size_kib"], kStatedFileSizeKiB);
    EXPECT_EQ(rules["min_width_px"], kMinPhotoWidth);
    EXPECT_EQ(rules["min_height_px"], kMinPhotoHeight);
    EXPECT_EQ(rules["min_background_percent"], kMinBackgroundPercent);
    EXPECT_EQ(rules["white_max_saturation"], kMaxWhiteSaturation);
    EXPECT_EQ(rules["white_min_value"], kMinWhiteValue);
    // The objects are compared whole, so a key beside min and max would fail as well as a wrong
    // figure.
    EXPECT_EQ(rules["face_width_percent"],
              (nlohmann::json{{"min", kFaceWidthPercent.min}, {"max", kFaceWidthPercent.max}}));
    EXPECT_EQ(rules["face_height_percent"],
              (nlohmann::json{{"min", kFaceHeightPercent.min}, {"max", kFaceHeightPercent.max}}));
    EXPECT_EQ(rules["registration_width_px"], kRegistrationWidth);
    EXPECT_EQ(rules["registration_height_px"], kRegistrationHeight);
}

TEST(ServePageTest, NoPageLeavesTheApiAlone)
{
    ServeProcess server({"--workers", "1", "--no-page"});
    for (const Served& file : kPageFiles)
        EXPECT_EQ(test::Get(server.Port(), file.target).result_int(), 404) << file.target;
    EXPECT_EQ(test::Get(server.Port(), "/openapi.json").result_int(), 200);
    EXPECT_EQ(test::Get(server.Port(), "/v1/rules").result_int(), 200);
    // The photo routes are posted to as well, since a GET on the description alone would not show
    // that checking and explaining still work without the page.
    const std::string photo = test::ReadFile(test::TestPhotograph("id_white_01.jpg").string());
    EXPECT_EQ(test::Post(server.Port(), "/v1/check", photo, "image/jpeg").result_int(), 200);
    EXPECT_EQ(test::Post(server.Port(), "/v1/explain", photo, "image/jpeg").result_int(), 200);
}

TEST(ServePageTest, AnOversizedPhotoIsExplainedFromItsLength)
{
    ServeProcess server({"--workers", "1"});
    const std::string photo = test::ReadFile(test::TestPhotograph("edge_toolarge_file_01.jpg").string());
    const test::Reply reply = test::Post(server.Port(), "/v1/explain", photo, "image/jpeg");
    ASSERT_EQ(reply.result_int(), 200);
    EXPECT_EQ(reply[http::field::content_type], "image/png");
    EXPECT_EQ(reply["Pravik-Verdict"], "size");
    // These are the eight bytes of the PNG signature. None of them is zero, so the comparison with
    // a C string covers all eight.
    EXPECT_EQ(reply.body().substr(0, 8), "\x89PNG\r\n\x1a\n");
}

} // namespace
} // namespace pravik
