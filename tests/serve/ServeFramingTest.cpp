// How requests are framed and read: transfer codings that could hide a request in a body, HEAD,
// the RFC's rules for targets, Host and interim answers, and what a connection cut off leaves.
#include "tests/serve/ServeProcess.h"
#include "tests/serve/SharedServerTest.h"
#include "tests/serve/TestClient.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <thread>

namespace pravik {
namespace {

using test::ServeProcess;
using namespace std::chrono_literals;
namespace http = boost::beast::http;

// What a client hides in a body to see whether the server reads it as a request of its own.
constexpr const char* kHidden = "GET /metrics HTTP/1.1\r\nHost: x\r\n\r\n";

// The tests write raw bytes, since an HTTP client library would refuse to send most of these
// requests or would correct them.
class ServeFramingTest : public test::SharedServerTest {
protected:
    static void SetUpTestSuite()
    {
        // One second for each timeout keeps the tests of stalled clients short, well within the
        // five seconds that they and Exchange wait.
        StartServer({"--workers", "2", "--header-timeout", "1", "--body-timeout", "1"});
    }
    // Everything the server sends for `bytes` on one connection, until it closes it.
    static std::string Exchange(const std::string& bytes)
    {
        test::RawConnection connection(Port());
        connection.Send(bytes);
        return connection.ReadToClose(5s);
    }
};

// A list that ends in a single chunked can be framed, so gzip before it is answered 501 as a
// coding not supported. Any other list leaves the end of the body unknown and gets 400.
TEST_F(ServeFramingTest, NoCodingButOneFinalChunkedIsReadAndTheConnectionCloses)
{
    struct Case {
        const char* name;
        std::string headers;
        int status;
    };
    // The length is 34, exactly that of the hidden request. A server that went by it would take
    // those bytes as the body; one that ignored the body would answer them as a request.
    const std::string hiddenLength = std::to_string(std::string(kHidden).size());
    const std::vector<Case> cases = {
        {"chunked then identity", "Transfer-Encoding: chunked, identity\r\n", 400},
        {"chunked then gzip", "Transfer-Encoding: chunked, gzip\r\n", 400},
        {"chunked in a second field", "Transfer-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n", 501},
        {"unknown coding with a length",
         "Transfer-Encoding: xchunked\r\nContent-Length: " + hiddenLength + "\r\n", 400},
        {"gzip then chunked", "Transfer-Encoding: gzip, chunked\r\n", 501},
        {"chunked twice", "Transfer-Encoding: chunked, chunked\r\n", 400},
        {"chunked and a length", "Transfer-Encoding: chunked\r\nContent-Length: " + hiddenLength + "\r\n",
         400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string answers =
            Exchange("POST /v1/check HTTP/1.1\r\nHost: x\r\nContent-Type: image/jpeg\r\n" + c.headers + "\r\n"
                     + kHidden);
        const auto replies = test::ParseReplies(answers);
        // A second reply would mean that the hidden request was served.
        ASSERT_EQ(replies.size(), 1u) << answers;
        EXPECT_EQ(replies[0].result_int(), c.status);
        EXPECT_FALSE(replies[0].keep_alive());
        // This metric's name would appear only if /metrics had been answered, so the check holds
        // even where the replies were parsed wrongly.
        EXPECT_EQ(answers.find("pravik_requests_total"), std::string::npos);
    }
    // HTTP/1.0 knows no transfer codings at all.
    const std::string old =
        Exchange("POST /v1/check HTTP/1.0\r\nTransfer-Encoding: chunked\r\nContent-Length: 5\r\n\r\n0\r\n\r\n"
                 + std::string(kHidden));
    // The chunked body "0\r\n\r\n" is 5 bytes long, as its Content-Length says. Both readings end
    // at the same byte, so the 400 comes from the coding itself and not from a length that
    // disagrees.
    const auto oldReplies = test::ParseReplies(old);
    ASSERT_EQ(oldReplies.size(), 1u) << old;
    EXPECT_EQ(oldReplies[0].result_int(), 400);
}

TEST_F(ServeFramingTest, AnAnswerBeforeTheBodyClosesTheConnectionSoThatTheBodyIsNeverARequest)
{
    // Each of these is answered from its headers; its body is a request that must stay unread.
    for (const char* head :
         {"POST /nowhere HTTP/1.1\r\n", "PUT /v1/check HTTP/1.1\r\n", "POST /healthz HTTP/1.1\r\n"}) {
        // The three heads are an unknown path and two known paths with a method they do not take,
        // so no body is needed to answer them.
        SCOPED_TRACE(head);
        const std::string answers =
            Exchange(std::string(head) + "Host: x\r\nContent-Length: "
                     + std::to_string(std::string(kHidden).size()) + "\r\n\r\n" + kHidden);
        EXPECT_EQ(test::ParseReplies(answers).size(), 1u) << answers;
    }
}

TEST_F(ServeFramingTest, HeadIsAnsweredAsGetWithoutABody)
{
    // All four requests go out in one piece, so the answers must also come back in order. Only the
    // last asks for the connection to close, which ends the read below.
    test::RawConnection connection(Port());
    connection.Send("HEAD /healthz HTTP/1.1\r\nHost: x\r\n\r\n"
                    "HEAD /v1/check HTTP/1.1\r\nHost: x\r\n\r\n"
                    "HEAD /openapi.json HTTP/1.1\r\nHost: x\r\n\r\n"
                    "GET /healthz HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    const std::string answers = connection.ReadToClose(5s);
    // Parsed as a client that knows which answers are to HEAD: any body would shift the rest.
    const auto replies = test::ParseReplies(answers, {true, true, true, false});
    ASSERT_EQ(replies.size(), 4u) << answers;
    EXPECT_EQ(replies[0].result_int(), 200);
    // The length is that of the body GET would send, "ok\n", though none follows.
    EXPECT_EQ(replies[0][http::field::content_length], "3");
    EXPECT_EQ(replies[1].result_int(), 405);
    EXPECT_EQ(replies[1][http::field::allow], "POST");
    EXPECT_EQ(replies[2].result_int(), 200);
    EXPECT_EQ(replies[3].result_int(), 200);
    EXPECT_EQ(replies[3].body(), "ok\n");
    // The description is fetched again with GET, and its size must equal the length that HEAD
    // stated.
    EXPECT_EQ(test::Get(Port(), "/openapi.json").body().size(),
              std::stoul(std::string(replies[2][http::field::content_length])));

    // A HEAD that is refused gets its answer without a body too.
    const std::string refused = Exchange("HEAD /healthz HTTP/1.1\r\nHost: x\r\nContent-Length: 1x\r\n\r\n");
    // Position 8 is right after "HTTP/1.1", so the 400 is the status and not a number elsewhere in
    // the answer.
    EXPECT_EQ(refused.find(" 400 "), 8u) << refused;
    // The blank line that ends the headers must be the last thing sent.
    EXPECT_TRUE(refused.ends_with("\r\n\r\n")) << refused;
}

TEST_F(ServeFramingTest, TargetsHostAndInterimAnswersFollowTheRfc)
{
    struct Case {
        const char* name;
        std::string request;
        int status;
    };
    // The status says which part was too long: 20 KB in the target is 414, the same amount in a
    // header field is 431. Empty lines before a request are skipped, and only HTTP/1.1 must name a
    // Host, exactly once.
    const std::vector<Case> cases = {
        {"absolute form", "GET http://127.0.0.1/healthz HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 200},
        {"absolute form with a query", "GET HTTP://x:80/readyz?probe=1 HTTP/1.1\r\nHost: x\r\n\r\n", 200},
        {"HTTP/1.1 without Host", "GET /healthz HTTP/1.1\r\n\r\n", 400},
        {"two Hosts", "GET /healthz HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n", 400},
        {"HTTP/1.0 without Host", "GET /healthz HTTP/1.0\r\n\r\n", 200},
        {"empty lines first", "\r\n\r\nGET /healthz HTTP/1.1\r\nHost: x\r\n\r\n", 200},
        {"a Host with a space", "GET /healthz HTTP/1.1\r\nHost: a b\r\n\r\n", 400},
        {"a Host with a path", "GET /healthz HTTP/1.1\r\nHost: a/b\r\n\r\n", 400},
        {"a Host with a port", "GET /healthz HTTP/1.1\r\nHost: x:8080\r\n\r\n", 200},
        {"an IPv6 Host", "GET /healthz HTTP/1.1\r\nHost: [::1]:8080\r\n\r\n", 200},
        {"a 10 KB target", "GET /healthz?" + std::string(10 * 1024, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n",
         414},
        {"a 20 KB target", "GET /healthz?" + std::string(20 * 1024, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n",
         414},
        {"20 KB of headers",
         "GET /healthz HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(20 * 1024, 'a') + "\r\n\r\n", 431},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string answers = Exchange(c.request);
        const auto replies = test::ParseReplies(answers);
        // Exactly one reply, refused or not: leftovers of a request must not be read as another
        // one.
        ASSERT_EQ(replies.size(), 1u) << answers.substr(0, 300);
        EXPECT_EQ(replies[0].result_int(), c.status);
    }

    // An HTTP/1.0 client does not know "100 Continue": it gets the final answer alone.
    test::RawConnection old(Port());
    old.Send("POST /v1/check HTTP/1.0\r\nContent-Type: image/jpeg\r\nExpect: 100-continue\r\nContent-Length: "
             + std::to_string(s_photo.size()) + "\r\n\r\n");
    // Half a second of silence shows that no interim answer was sent. The connection has to stay
    // open meanwhile, for the photo follows on it.
    EXPECT_EQ(old.ReadToClose(500ms), "");
    old.Send(s_photo);
    const std::string answer = old.ReadToClose(10s);
    // rfind from position 0 compares only the start of the answer, here the status line in the
    // client's own version.
    EXPECT_EQ(answer.rfind("HTTP/1.0 200", 0), 0u) << answer.substr(0, 200);
    EXPECT_EQ(answer.find("100 Continue"), std::string::npos);

    // An HTTP/1.1 client that asks gets it.
    test::RawConnection asking(Port());
    asking.Send("POST /v1/check HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\nContent-Length: 10\r\n\r\n");
    // None of the 10 bytes announced is sent, so the interim answer must come from the headers
    // alone. What follows it is not looked at.
    EXPECT_EQ(asking.ReadToClose(2s).rfind("HTTP/1.1 100 Continue\r\n", 0), 0u);
}

TEST_F(ServeFramingTest, ABadChunkGetsAJson400ThenTheConnectionCloses)
{
    // The first chunk is well formed, 5 bytes of "abcde"; the next size, "zz", is not hexadecimal.
    // The error thus comes after part of the body has been taken in, and where the body ends can
    // no longer be known.
    const std::string answers = Exchange(
        "POST /v1/check HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nabcde\r\nzz\r\n"
        + std::string(kHidden));
    const auto replies = test::ParseReplies(answers);
    // The hidden request after the bad size must not get an answer of its own.
    ASSERT_EQ(replies.size(), 1u) << answers;
    EXPECT_EQ(replies[0].result_int(), 400);
    EXPECT_EQ(replies[0][http::field::content_type], "application/json");
    EXPECT_TRUE(nlohmann::json::parse(replies[0].body()).contains("error"));
}

TEST_F(ServeFramingTest, AMalformedFormGetsA400ThenTheConnectionCloses)
{
    // The body is complete by its Content-Length, but the closing "--b--" is missing, so the fault
    // lies in the form and not in the framing.
    const std::string form = "--b\r\nContent-Disposition: form-data; name=\"photo\"\r\n\r\nx"; // never ends
    const std::string answers =
        Exchange("POST /v1/check HTTP/1.1\r\nHost: x\r\nContent-Type: multipart/form-data; boundary=b\r\n"
                 "Content-Length: "
                 + std::to_string(form.size()) + "\r\n\r\n" + form + kHidden);
    // The hidden request starts right after the counted body, where a next request would be
    // expected. One reply shows that it was dropped with the connection.
    const auto replies = test::ParseReplies(answers);
    ASSERT_EQ(replies.size(), 1u) << answers;
    EXPECT_EQ(replies[0].result_int(), 400);
    EXPECT_FALSE(replies[0].keep_alive());
}

TEST_F(ServeFramingTest, ConnectionsClosedWithoutAnAnswerAreCountedApartByReason)
{
    {
        // The blank line that ends the headers never comes, so this connection runs into the
        // header timeout.
        test::RawConnection slowHeaders(Port());
        slowHeaders.Send("GET /healthz HTTP/1.1\r\nHost: x\r\n");
        // Its headers are complete, but only 3 of 100 body bytes arrive, so the body timeout
        // applies.
        test::RawConnection slowBody(Port());
        slowBody.Send("POST /v1/check HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\nabc");
        // Both clients stay connected until the server closes, or they would be counted as gone
        // instead.
        EXPECT_TRUE(slowHeaders.ClosedByPeer(5s));
        EXPECT_TRUE(slowBody.ClosedByPeer(5s));
        test::RawConnection gone(Port());
        gone.Send("POST /v1/check HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\nabc");
        // Gives the server time to read the headers and start on the body, yet stays well below
        // the one-second body timeout, so that the client's leaving is what ends the request.
        std::this_thread::sleep_for(200ms);
    } // `gone` closes halfway through its body

    // Each string stops before the number.
    std::vector<std::string> counted;
    for (const char* reason : {"header_timeout", "body_timeout", "client_gone"})
        counted.push_back("pravik_unanswered_closes_total{reason=\"" + std::string(reason) + "\"} ");
    EXPECT_TRUE(test::MetricsOnceTheyHold(Port(), counted));
    const std::string metrics = test::Get(Port(), "/metrics").body();
    // A timeout that sent no answer must not show up among the answers as a 408.
    EXPECT_EQ(metrics.find("status=\"408\""), std::string::npos) << metrics;
}

} // namespace
} // namespace pravik
