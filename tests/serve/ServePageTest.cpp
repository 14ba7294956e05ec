// The page for candidates and the API's description: served from the program itself, loading
// nothing from elsewhere, and off under --no-page.
#include "tests/serve/ServeProcess.h"
#include "tests/serve/TestClient.h"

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

constexpr Served kPageFiles[] = {
    {"/", "text/html; charset=utf-8"},
    {"/page.css", "text/css; charset=utf-8"},
    {"/page.js", "text/javascript; charset=utf-8"},
};

TEST(ServePageTest, ThePageComesWhole)
{
    ServeProcess server({"--workers", "1"});
    for (const Served& file : kPageFiles) {
        SCOPED_TRACE(file.target);
        const test::Reply reply = test::Get(server.Port(), file.target);
        ASSERT_EQ(reply.result_int(), 200);
        EXPECT_EQ(reply[http::field::content_type], file.contentType);
        // Nothing from another origin: no CDN, no web font, no absolute address.
        EXPECT_FALSE(std::regex_search(reply.body(), std::regex("[a-z]+://|[\"'(]//"))) << "another origin";
        EXPECT_EQ(reply.body().find("url("), std::string::npos);
    }
    const std::string html = test::Get(server.Port(), "/").body();
    // The policy refuses inline script and style, so the page must have none.
    EXPECT_FALSE(std::regex_search(html, std::regex("<script(?![^>]*\\bsrc=)"))) << "inline script";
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
    for (const char* target : {"/", "/page.js", "/openapi.json", "/healthz", "/nowhere"}) {
        const test::Reply reply = test::Get(server.Port(), target);
        const std::string policy(reply["Content-Security-Policy"]);
        EXPECT_NE(policy.find("default-src 'self'"), std::string::npos) << target;
        EXPECT_EQ(policy.find("unsafe"), std::string::npos) << target;
        EXPECT_EQ(reply["X-Content-Type-Options"], "nosniff") << target;
    }
}

TEST(ServePageTest, TheDescriptionIsTheOneInDocs)
{
    ServeProcess server({"--workers", "1"});
    const test::Reply reply = test::Get(server.Port(), "/openapi.json");
    ASSERT_EQ(reply.result_int(), 200);
    EXPECT_EQ(reply[http::field::content_type], "application/json");
    EXPECT_TRUE(reply.body() == test::ReadFile(PRAVIK_OPENAPI_FILE));
}

TEST(ServePageTest, NoPageLeavesTheApiAlone)
{
    ServeProcess server({"--workers", "1", "--no-page"});
    for (const Served& file : kPageFiles)
        EXPECT_EQ(test::Get(server.Port(), file.target).result_int(), 404) << file.target;
    EXPECT_EQ(test::Get(server.Port(), "/openapi.json").result_int(), 200);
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
    EXPECT_EQ(reply.body().substr(0, 8), "\x89PNG\r\n\x1a\n");
}

} // namespace
} // namespace pravik
