// What each kind of request gets: the ways a photo arrives, sizes at the limit, bad requests.
#include "tests/serve/ServeProcess.h"
#include "tests/serve/SharedServerTest.h"
#include "tests/serve/TestClient.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <sstream>

namespace pravik {
namespace {

using test::ServeProcess;
namespace http = boost::beast::http;

// Drives a running service over HTTP and checks the status, headers and JSON that come back. The
// suite shares one server, started before its first test, so the counters and the log also hold
// what earlier tests did, and a count of requests can only be given a lower bound. Ordinary
// requests go through Post, Get and Send, and Json parses the reply's body, throwing on anything
// that is not JSON, which fails the test. Where chunks, pipelining or an unsent body matter, the
// bytes are written by hand to a RawConnection.
nlohmann::json Json(const test::Reply& reply)
{
    return nlohmann::json::parse(reply.body());
}

class ServeRequestsTest : public test::SharedServerTest {
protected:
    // The keep-alive share of 3 is the figure that AConnectionServesItsKeepAliveShareThenCloses
    // counts to, so the two change together.
    static void SetUpTestSuite() { StartServer({"--workers", "2", "--keep-alive-requests", "3"}); }
};

TEST_F(ServeRequestsTest, ThePhotoArrivesAsAFormFieldOrAsTheBody)
{
    struct Case {
        const char* name;
        std::string body;
        std::string contentType;
        // What the reply's `file` must equal: the name from the form, or JSON null where the photo
        // came as the body and brought no name.
        nlohmann::json file;
    };
    const std::vector<Case> cases = {
        {"browser form", test::BrowserForm(test::kFormBoundary, "photo", "张三.jpg", s_photo),
         test::FormContentType(), "张三.jpg"},
        {"image/jpeg", s_photo, "image/jpeg", nullptr},
        {"octet-stream", s_photo, "application/octet-stream", nullptr},
        {"no type", s_photo, "", nullptr},
    };
    for (const Case& c : cases) {
        const test::Reply reply = test::Post(Port(), "/v1/check", c.body, c.contentType);
        ASSERT_EQ(reply.result_int(), 200) << c.name << ": " << reply.body();
        EXPECT_EQ(reply[http::field::content_type], "application/json") << c.name;
        const auto json = Json(reply);
        EXPECT_EQ(json["verdict"], "pass") << c.name;
        EXPECT_EQ(json["file"], c.file) << c.name;
        EXPECT_EQ(json["bytes"], s_photo.size()) << c.name;
    }
}

TEST_F(ServeRequestsTest, TheSizeRuleCountsThePhotosOwnBytes)
{
    struct Case {
        std::size_t length;
        const char* verdict;
    };
    // Bytes after the end of the JPEG do not change how it decodes.
    for (const Case c :
         {Case{0, "seek"}, Case{7, "seek"}, Case{31743, "pass"}, Case{31744, "size"}, Case{200000, "size"}}) {
        // A short case is cut from the photo and a long one filled up with zeros: 7 keeps the
        // first seven bytes, 200000 keeps the whole photo and pads it to that length. 31744 is 31
        // × 1024, and the pair around it shows that 31743 bytes still pass and one more does not.
        std::string photo = c.length >= s_photo.size() ? s_photo : s_photo.substr(0, c.length);
        photo.resize(c.length, '\0');
        // The form's own headers and boundaries make its body longer than the photo, so 31743
        // passing in a form shows that they are not counted.
        for (const bool form : {false, true}) {
            SCOPED_TRACE(std::to_string(c.length) + (form ? " in a form" : " as the body"));
            const test::Reply reply =
                form ? test::Post(Port(), "/v1/check",
                                  test::BrowserForm(test::kFormBoundary, "photo", "p.jpg", photo),
                                  test::FormContentType())
                     : test::Post(Port(), "/v1/check", photo, "image/jpeg");
            ASSERT_EQ(reply.result_int(), 200) << reply.body();
            EXPECT_EQ(Json(reply)["verdict"], c.verdict);
            EXPECT_EQ(Json(reply)["bytes"], c.length);
            EXPECT_EQ(reply["Pravik-Verdict"], c.verdict);
        }
    }
}

TEST_F(ServeRequestsTest, ExportGivesTheMarkedPhotoOrTheVerdictWith422)
{
    const test::Reply passed = test::Post(Port(), "/v1/export", s_photo, "image/jpeg");
    ASSERT_EQ(passed.result_int(), 200);
    EXPECT_EQ(passed[http::field::content_type], "image/jpeg");
    EXPECT_EQ(passed["Pravik-Verdict"], "pass");
    EXPECT_EQ(passed.body().substr(passed.body().size() - 8), "   pvkok");

    // The mark is eight public bytes: the service checks a marked photo like any other.
    const test::Reply marked = test::Post(Port(), "/v1/export", passed.body(), "image/jpeg");
    EXPECT_EQ(marked["Pravik-Verdict"], "pass");
    // A photo without a face, with the mark appended by hand: `marked` reports the mark, yet the
    // verdict is still that of the picture, so the export is refused.
    const std::string cat = test::ReadFile(test::TestPhotograph("noface_cat.jpg").string()) + "   pvkok";
    const test::Reply forged = test::Post(Port(), "/v1/export", cat, "image/jpeg");
    EXPECT_EQ(forged.result_int(), 422);
    EXPECT_EQ(Json(forged)["verdict"], "background");
    EXPECT_EQ(Json(forged)["marked"], true);

    // These eleven bytes give "load", where the 0 and 7 bytes of the size test give "seek": a file
    // that is too short and one that does not decode are told apart.
    const test::Reply refused = test::Post(Port(), "/v1/export", "not a photo", "image/jpeg");
    EXPECT_EQ(refused.result_int(), 422);
    EXPECT_EQ(Json(refused)["verdict"], "load");
}

TEST_F(ServeRequestsTest, ABadRequestGetsItsStatusAndAJsonError)
{
    struct Case {
        const char* name;
        http::verb method;
        const char* target;
        std::string body;
        std::string contentType;
        int status;
    };
    const std::string noPhoto = test::BrowserForm(test::kFormBoundary, "picture", "p.jpg", s_photo);
    std::string unterminated = test::BrowserForm(test::kFormBoundary, "photo", "p.jpg", s_photo);
    // The cut is as long as a closing delimiter with its line breaks: CRLF, "--", the boundary,
    // "--" and CRLF, which is 2 + 2 + 2 + 2 characters besides the boundary. What is left no
    // longer says where the photo ends.
    unterminated.resize(unterminated.size() - std::string(test::kFormBoundary).size() - 8);
    const std::vector<Case> cases = {
        {"form without boundary", http::verb::post, "/v1/check", "--x\r\n\r\n", "multipart/form-data", 400},
        {"form of garbage", http::verb::post, "/v1/check", "garbage", test::FormContentType(), 400},
        {"form cut short", http::verb::post, "/v1/check", unterminated, test::FormContentType(), 400},
        {"form without photo", http::verb::post, "/v1/export", noPhoto, test::FormContentType(), 400},
        {"text body", http::verb::post, "/v1/check", "hello", "text/plain", 415},
        {"GET a check", http::verb::get, "/v1/check", "", "", 405},
        {"PUT an export", http::verb::put, "/v1/export", s_photo, "image/jpeg", 405},
        {"POST health", http::verb::post, "/healthz", "", "", 405},
        {"unknown path", http::verb::get, "/v2/check", "", "", 404},
        {"unknown POST", http::verb::post, "/v2/export", s_photo, "image/jpeg", 404},
        {"POST the page", http::verb::post, "/", s_photo, "image/jpeg", 405},
    };
    for (const Case& c : cases) {
        test::Request request(c.method, c.target, 11);
        request.body() = c.body;
        if (!c.contentType.empty())
            request.set(http::field::content_type, c.contentType);
        const test::Reply reply = test::Send(Port(), std::move(request));
        EXPECT_EQ(reply.result_int(), c.status) << c.name << ": " << reply.body();
        EXPECT_EQ(reply[http::field::content_type], "application/json") << c.name;
        EXPECT_TRUE(Json(reply).contains("error")) << c.name;
        // HTTP requires a 405 to name, in Allow, the methods that the path does take.
        if (c.status == 405) {
            EXPECT_FALSE(reply[http::field::allow].empty()) << c.name;
        }
    }
}

TEST_F(ServeRequestsTest, ABodyOverTheCapIsRefusedUnreadWhereNoVerdictCanBeGiven)
{
    test::RawConnection connection(Port());
    // 100 MB are declared and none sent, so an answer within five seconds shows that the server
    // went by the length and did not wait for the body.
    connection.Send("GET /healthz HTTP/1.1\r\nHost: x\r\nContent-Length: 100000000\r\n\r\n");
    const std::string answer = connection.ReadToClose(std::chrono::seconds(5));
    EXPECT_EQ(answer.rfind("HTTP/1.1 413", 0), 0u) << answer;
    EXPECT_TRUE(connection.ClosedByPeer(std::chrono::seconds(1)));

    // std::hex stays set on the stream, so each chunk's size goes out in hexadecimal, as chunked
    // coding requires: 65536 as "10000".
    std::ostringstream chunked;
    const std::string chunk(64 * 1024, 'x');
    for (int i = 0; i < 32; ++i) // 2 MiB against the 1 MiB cap
        chunked << std::hex << chunk.size() << "\r\n" << chunk << "\r\n";
    chunked << "0\r\n\r\n";
    test::RawConnection chunks(Port());
    // No length is declared here, so the excess can show only as the chunks are counted.
    chunks.Send("GET /metrics HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n");
    chunks.Send(chunked.str());
    EXPECT_EQ(chunks.ReadToClose(std::chrono::seconds(5)).rfind("HTTP/1.1 413", 0), 0u);
}

TEST_F(ServeRequestsTest, AChunkedPhotoIsCheckedLikeAnyOther)
{
    test::RawConnection small(Port());
    std::ostringstream photo;
    photo << "POST /v1/check HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n"
          << std::hex << s_photo.size() << "\r\n"
          << s_photo << "\r\n0\r\n\r\n";
    small.Send(photo.str());
    EXPECT_NE(small.ReadToClose(std::chrono::seconds(10)).find("\"verdict\":\"pass\""), std::string::npos);
}

TEST_F(ServeRequestsTest, AConnectionServesItsKeepAliveShareThenCloses)
{
    test::RawConnection connection(Port());
    const std::string request = "GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n";
    // Four requests go out at once, before any answer is read; the share is 3, so the fourth must
    // stay unanswered.
    connection.Send(request + request + request + request);
    const std::string answers = connection.ReadToClose(std::chrono::seconds(5));
    std::size_t count = 0;
    for (auto at = answers.find("HTTP/1.1 200"); at != std::string::npos;
         at = answers.find("HTTP/1.1 200", at + 1))
        ++count;
    EXPECT_EQ(count, 3u) << answers;
    EXPECT_NE(answers.find("Connection: close"), std::string::npos);
    EXPECT_TRUE(connection.ClosedByPeer(std::chrono::seconds(1)));
}

TEST_F(ServeRequestsTest, HealthMetricsAndTheLogTellWhatHappened)
{
    EXPECT_EQ(test::Get(Port(), "/healthz").result_int(), 200);
    EXPECT_EQ(test::Get(Port(), "/readyz").result_int(), 200);
    // The metrics looked for below need one passed check, and the server is fresh when this test
    // runs alone.
    test::Post(Port(), "/v1/check", s_photo, "image/jpeg");

    const test::Reply metrics = test::Get(Port(), "/metrics");
    ASSERT_EQ(metrics.result_int(), 200);
    EXPECT_EQ(metrics[http::field::content_type].rfind("text/plain; version=0.0.4", 0), 0u);
    // A name that ends with a space accepts any value, since other tests add to it. The last one
    // includes its 0, so no test sharing this server may have a request refused as busy before
    // this point.
    for (const char* line : {"pravik_requests_total{route=\"/v1/check\",status=\"200\"} ",
                             "pravik_checks_total{verdict=\"pass\"} ",
                             "pravik_request_duration_seconds_bucket{route=\"/v1/check\",le=\"+Inf\"} ",
                             "pravik_queue_length ", "pravik_in_flight ", "pravik_refused_busy_total 0"})
        EXPECT_NE(metrics.body().find(line), std::string::npos) << line;

    // One JSON line per request, and never the photo.
    std::istringstream log(s_server->Log());
    std::size_t requests = 0;
    for (std::string line; std::getline(log, line);) {
        const auto json = nlohmann::json::parse(line);
        if (json.contains("event"))
            continue;
        ++requests;
        for (const char* key : {"time", "route", "status", "verdict", "bytes", "ms"})
            EXPECT_TRUE(json.contains(key)) << key << " in " << line;
    }
    // This test alone makes four: /healthz, /readyz, the check and /metrics. Tests run earlier on
    // the same server only add to them.
    EXPECT_GE(requests, 4u);
    // "JFIF" stands in the header of a JFIF file, so finding it would mean that bytes of a photo
    // had reached the log.
    EXPECT_EQ(s_server->Log().find("JFIF"), std::string::npos);
}

} // namespace
} // namespace pravik
