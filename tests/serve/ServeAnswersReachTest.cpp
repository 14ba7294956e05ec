// Answers that must reach a client however its request ends: an answer given before the body is
// read, the last answer of a connection.
#include "tests/serve/SharedServerTest.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <thread>

namespace pravik {
namespace {

using namespace std::chrono_literals;
namespace http = boost::beast::http;

class ServeAnswersReachTest : public test::SharedServerTest {
protected:
    static void SetUpTestSuite() { StartServer({"--workers", "2"}); }
};

TEST_F(ServeAnswersReachTest, AVerdictGivenBeforeTheBodyReachesAClientThatSendsItAllFirst)
{
    // As a browser does: the whole photo is sent before the answer is read, in a moment on a fast
    // line, over seconds on a slow one.
    struct Case {
        const char* target;
        const char* contentType;
        std::size_t length;
        std::chrono::milliseconds pause; // after each 64 KiB
    };
    const Case cases[] = {
        {"/v1/check", "application/json", 24 * 1024 * 1024, 0ms},
        {"/v1/explain", "image/png", 24 * 1024 * 1024, 0ms},
        {"/v1/check", "application/json", 1024 * 1024, 200ms},
    };
    const std::string piece(64 * 1024, 'x');
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.target) + " " + std::to_string(c.length));
        test::RawConnection connection(Port());
        connection.Send(std::string("POST ") + c.target
                        + " HTTP/1.1\r\nHost: x\r\nContent-Type: image/jpeg\r\n"
                        + "Content-Length: " + std::to_string(c.length) + "\r\n\r\n");
        bool sent = true;
        for (std::size_t at = 0; at < c.length && sent; at += piece.size()) {
            sent = connection.Send(piece);
            std::this_thread::sleep_for(c.pause);
        }
        EXPECT_TRUE(sent);
        const auto replies = test::ParseReplies(connection.ReadToClose(20s));
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(replies[0].result_int(), 200);
        EXPECT_EQ(replies[0]["Pravik-Verdict"], "size");
        EXPECT_EQ(replies[0][http::field::content_type], c.contentType);
        if (std::string(c.contentType) == "application/json") {
            EXPECT_EQ(nlohmann::json::parse(replies[0].body())["bytes"], c.length);
        }
    }
}

TEST_F(ServeAnswersReachTest, TheLastAnswerOfAConnectionIsNotCutByWhatTheClientSentAfterIt)
{
    // One request more than a connection serves, all sent at once, more than the server reads in
    // one go: the hundredth answer is the last, and every one before it arrives.
    std::string requests;
    for (int n = 0; n < 101; ++n)
        requests +=
            "GET /openapi.json HTTP/1.1\r\nHost: x\r\nX-Padding: " + std::string(1000, 'p') + "\r\n\r\n";
    test::RawConnection connection(Port());
    connection.Send(requests);
    std::this_thread::sleep_for(500ms); // the server is done before the client reads
    const auto replies = test::ParseReplies(connection.ReadToClose(20s));
    ASSERT_EQ(replies.size(), 100u);
    EXPECT_EQ(replies.back().result_int(), 200);
    EXPECT_FALSE(replies.back().keep_alive());
}

} // namespace
} // namespace pravik
