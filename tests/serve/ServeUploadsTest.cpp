// What an upload gets: the size verdict from a length alone, form file names as sent, the photo's
// exact bytes, libjpeg's warnings in the log, cross-origin pages, forms parsed by the workers.
#include "report/Base64.h"
#include "tests/serve/ServeProcess.h"
#include "tests/serve/SharedServerTest.h"
#include "tests/serve/TestClient.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cstdio>
#include <future>
#include <sstream>

namespace pravik {
namespace {

using test::ServeProcess;
using namespace std::chrono_literals;
namespace http = boost::beast::http;

// Sends uploads to the service and checks which bytes it takes as the photo and its name, and what
// it answers about them. The ServeUploadsTest cases share one server, whose options allow two
// origins and move health and metrics to an address of their own; tests that need other limits or
// a busy worker start their own ServeProcess. RawConnection is used where a body must stay
// unfinished or a connection be held open, and MetricsOnceTheyHold where a step must wait until
// the server has reached a known state.
constexpr const char* kSizeMessage = "照片文件大小不符合要求，不能大于30K！";
constexpr const char* kSite = "https://site.example";

nlohmann::json Json(const std::string& body)
{
    return nlohmann::json::parse(body);
}

// A photo that decodes whole and passes, but with a stretch of its scan data zeroed, so that
// libjpeg warns about it.
std::string DamagedPhoto(const std::string& photo)
{
    // The damage is done to a copy, at bytes 5000 to 5049, so the photo must be at least 5050
    // bytes long. Its length stays the same, and with it the outcome of the size rule.
    std::string damaged = photo;
    for (std::size_t i = 5000; i < 5050; ++i)
        damaged[i] = '\0';
    return damaged;
}

class ServeUploadsTest : public test::SharedServerTest {
protected:
    static void SetUpTestSuite()
    {
        // The second `--allow-origin` must add to the first, not replace it: the posts use one and
        // the preflight the other. With `--admin-listen` the public port answers 404 for /healthz,
        // /readyz and /metrics, so tests on this server must ask AdminPort() for them. Port 0 lets
        // the system choose a free port.
        StartServer({"--workers", "2", "--allow-origin", kSite, "--allow-origin", "http://localhost:3000",
                     "--admin-listen", "127.0.0.1:0"});
    }
};

TEST_F(ServeUploadsTest, ALengthOverTheSizeRuleGetsTheSizeVerdictUnread)
{
    struct Case {
        const char* target;
        const char* contentType;
        std::uint64_t length;
        int status;
    };
    // A phone's photo, declared and never sent: the answer comes from the length alone.
    for (const Case c :
         {Case{"/v1/check", "image/jpeg", 31744, 200}, Case{"/v1/check", "image/jpeg", 1048576, 200},
          Case{"/v1/check", "image/jpeg", 4'500'000, 200}, Case{"/v1/export", "image/jpeg", 4'500'000, 422},
          Case{"/v1/check", "multipart/form-data; boundary=x", 4'500'000, 200}}) {
        SCOPED_TRACE(std::string(c.target) + " " + std::to_string(c.length));
        test::RawConnection connection(Port());
        // Only the headers go out, up to the blank line. A server that waited for the body would
        // leave `replies` empty after the five seconds.
        connection.Send(std::string("POST ") + c.target + " HTTP/1.1\r\nHost: x\r\nContent-Type: "
                        + c.contentType + "\r\nContent-Length: " + std::to_string(c.length) + "\r\n\r\n");
        const auto replies = test::ParseReplies(connection.ReadToClose(5s));
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(replies[0].result_int(), c.status);
        EXPECT_EQ(replies[0]["Pravik-Verdict"], "size");
        const auto json = Json(replies[0].body());
        EXPECT_EQ(json["verdict"], "size");
        EXPECT_EQ(json["message"], kSizeMessage);
        // For the form too, `bytes` is the declared length of the whole body, as the photo inside
        // it has not been read.
        EXPECT_EQ(json["bytes"], c.length);
        // Bytes of the unread body could be taken for the next request on this connection, so the
        // answer must end it.
        EXPECT_FALSE(replies[0].keep_alive());
        EXPECT_TRUE(connection.ClosedByPeer(3s));
    }

    // A chunked photo says its length at its end, which its figures wait for, holding none of it.
    test::RawConnection chunked(Port());
    const std::string chunk(16 * 1024, 'x');
    chunked.Send("POST /v1/check HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n");
    std::ostringstream chunks;
    for (int i = 0; i < 7; ++i)
        chunks << std::hex << chunk.size() << "\r\n" << chunk << "\r\n";
    chunked.Send(chunks.str());
    // 7 × 16384 = 114688 bytes are already far over the limit, yet no answer may come before the
    // closing chunk, since the total is not known until then.
    EXPECT_EQ(chunked.ReadToClose(500ms), "");
    chunked.Send("0\r\n\r\n");
    const auto replies = test::ParseReplies(chunked.ReadToClose(5s));
    ASSERT_EQ(replies.size(), 1u);
    const auto json = Json(replies[0].body());
    EXPECT_EQ(json["verdict"], "size");
    EXPECT_EQ(json["bytes"], 7 * chunk.size());
    // The details ask for a reduction of at least 82945 bytes: 114688 − 82945 = 31743, the largest
    // size that passes.
    EXPECT_NE(json["details"].get<std::string>().find("需至少减少 82945 字节"), std::string::npos) << json;
}

TEST_F(ServeUploadsTest, ALongFileNameIsCutInTheMessagesAndKeptInFile)
{
    // 300 KB of a name, of three-byte characters: the messages show its first 84, then "…".
    std::string name;
    // At three bytes a character the loop stops at exactly 300000 bytes, 100000 characters. The 84
    // that are shown take 252 bytes, or 255 with the three of "…".
    while (name.size() < 300'000)
        name += "张";
    const std::string form = test::BrowserForm("b0undary", "photo", name, "abc");
    const auto reply = test::Post(Port(), "/v1/check", form, "multipart/form-data; boundary=b0undary");
    const auto json = Json(reply.body());
    EXPECT_EQ(json["verdict"], "seek");
    EXPECT_EQ(json["file"], name);
    std::string shown;
    for (int i = 0; i < 84; ++i)
        shown += "张";
    EXPECT_EQ(json["message"], "对 " + shown + "… 进行查找失败。");
}

TEST_F(ServeUploadsTest, AFormFileNameIsTheBytesTheClientSent)
{
    struct Case {
        const char* name;
        std::string sent;
        std::string file;
        bool utf8 = true; // else `file` has U+FFFD where it is not, and `file_base64` the bytes
    };
    // Three escapes are turned back, %22, %0D and %0A, which browsers write for a quote and a line
    // break in a file name. %41 and %2F stay as sent, since turning them back would change a name
    // that holds those characters literally. A backslash is an ordinary character here and escapes
    // nothing.
    const std::vector<Case> cases = {
        {"UTF-8", "张三.jpg", "张三.jpg"},
        {"GBK", "\xd5\xd5\xc6\xac.jpg", "\xd5\xd5\xc6\xac.jpg", false},
        {"not text", "\xff\xfe.jpg", "\xff\xfe.jpg", false},
        {"backslash", "a\\b.jpg", "a\\b.jpg"},
        {"raw quote", "a\"b.jpg", "a\"b.jpg"},
        {"browser's quote", "%22q%22.jpg", "\"q\".jpg"},
        {"browser's line break", "a%0D%0Ab.jpg", "a\r\nb.jpg"},
        {"other escapes kept", "%41%2F.jpg", "%41%2F.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test::Reply reply =
            test::Post(Port(), "/v1/check", test::BrowserForm(test::kFormBoundary, "photo", c.sent, s_photo),
                       test::FormContentType());
        ASSERT_EQ(reply.result_int(), 200) << reply.body();
        const auto json = Json(reply.body());
        // A valid name is complete in `file`, and `file_base64` is absent. For any other the exact
        // bytes survive only in the Base64, because JSON text must be UTF-8.
        if (c.utf8) {
            EXPECT_EQ(json["file"], c.file);
            EXPECT_FALSE(json.contains("file_base64"));
        } else {
            EXPECT_EQ(json["file_base64"], Base64(c.file));
        }
    }
}

TEST_F(ServeUploadsTest, ThePhotoCheckedIsExactlyThePartsContent)
{
    struct Case {
        const char* name;
        std::string form;
    };
    const std::string b = test::kFormBoundary;
    const std::string disposition = "Content-Disposition: form-data; name=\"photo\"; filename=\"p.jpg\"";
    // The content starts after the empty line and ends before the line break that belongs to the
    // next boundary, be it CRLF or a lone LF. Text before the first boundary, spaces after it and
    // text after the last one are no part of the photo.
    const std::vector<Case> cases = {
        {"CRLF throughout", "--" + b + "\r\n" + disposition + "\r\n\r\n" + s_photo + "\r\n--" + b + "--\r\n"},
        {"LF headers, CRLF boundary",
         "--" + b + "\n" + disposition + "\n\n" + s_photo + "\r\n--" + b + "--\r\n"},
        {"LF throughout", "--" + b + "\n" + disposition + "\n\n" + s_photo + "\n--" + b + "--\n"},
        {"preamble and padding", "ignored\r\n--" + b + "  \r\n" + disposition + "\r\n\r\n" + s_photo
                                     + "\r\n--" + b + "--\r\nepilogue"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test::Reply reply = test::Post(Port(), "/v1/check", c.form, test::FormContentType());
        ASSERT_EQ(reply.result_int(), 200) << reply.body();
        // The length is the stricter check: a stray line break kept at the end of the photo need
        // not change the verdict.
        EXPECT_EQ(Json(reply.body())["bytes"], s_photo.size());
        EXPECT_EQ(Json(reply.body())["verdict"], "pass");
    }
}

TEST_F(ServeUploadsTest, AFormIsRefusedWhenItCannotSayWhichPhoto)
{
    const std::string b = test::kFormBoundary;
    const std::string twice =
        "--" + b + "\r\nContent-Disposition: form-data; name=\"photo\"; filename=\"a.jpg\"\r\n\r\n" + s_photo
        + "\r\n" + test::BrowserForm(test::kFormBoundary, "photo", "b.jpg", s_photo);
    std::string manyParts;
    // 15000 parts without headers or content stand before one proper photo, so this form is
    // refused although it names a single photo.
    for (int i = 0; i < 15000; ++i)
        manyParts += "--" + b + "\r\n\r\n\r\n";
    manyParts += test::BrowserForm(test::kFormBoundary, "photo", "p.jpg", s_photo);
    // The cast gives both pointers one type; a list of a const and a non-const pointer has no
    // single type to deduce.
    for (const std::string* form : {&twice, static_cast<const std::string*>(&manyParts)}) {
        const test::Reply reply = test::Post(Port(), "/v1/check", *form, test::FormContentType());
        EXPECT_EQ(reply.result_int(), 400) << reply.body();
        EXPECT_TRUE(Json(reply.body()).contains("error"));
    }
}

TEST_F(ServeUploadsTest, WithoutAFileNameTheMessagesNameTheUploadedPhoto)
{
    // Every length below eight, zero included, gives the same "seek" message, with the words for
    // "the uploaded photo" where a file name would stand.
    for (std::size_t length = 0; length < 8; ++length) {
        const test::Reply reply = test::Post(Port(), "/v1/check", s_photo.substr(0, length), "image/jpeg");
        EXPECT_EQ(Json(reply.body())["message"], "对 上传的照片 进行查找失败。") << length;
    }
}

TEST_F(ServeUploadsTest, LibjpegsWarningsGoToTheLogLineNotBetweenLines)
{
    const test::Reply reply = test::Post(Port(), "/v1/check", DamagedPhoto(s_photo), "image/jpeg");
    ASSERT_EQ(reply.result_int(), 200);
    std::istringstream log(s_server->Log());
    bool warned = false;
    for (std::string line; std::getline(log, line);) {
        // With false as its last argument, parse returns a discarded value instead of throwing, so
        // the failing line can be shown. A warning that libjpeg printed straight to stderr would
        // stand between the JSON lines and fail here.
        const auto json = nlohmann::json::parse(line, nullptr, false);
        ASSERT_FALSE(json.is_discarded()) << "not JSON: " << line;
        if (json.contains("decoder"))
            warned = json["decoder"].dump().find("Corrupt JPEG data") != std::string::npos;
    }
    EXPECT_TRUE(warned) << s_server->Log();

    // pravik-check says nothing of them either, between its lines and its progress.
    test::TempDir dir;
    const auto path = dir / "damaged.jpg";
    {
        std::FILE* out = std::fopen(path.c_str(), "wb");
        const std::string damaged = DamagedPhoto(s_photo);
        std::fwrite(damaged.data(), 1, damaged.size(), out);
        std::fclose(out);
    }
    // The order of the redirections matters: stderr is first sent to the pipe that popen reads,
    // then stdout alone is dropped. The other way round both would go to /dev/null, and the search
    // below would pass on an empty text. The quotes keep a path with spaces in one piece.
    const std::string command =
        std::string("'") + PRAVIK_CHECK_PROGRAM + "' '" + path.string() + "' 2>&1 >/dev/null";
    std::FILE* run = ::popen(command.c_str(), "r");
    std::string stderrText;
    for (char buffer[256]; std::fgets(buffer, sizeof buffer, run);)
        stderrText += buffer;
    ::pclose(run);
    EXPECT_EQ(stderrText.find("JPEG"), std::string::npos) << stderrText;
}

TEST_F(ServeUploadsTest, PagesOfAnAllowedOriginMayReadTheAnswers)
{
    auto post = [&](const std::string& origin) {
        test::Request request(http::verb::post, "/v1/check", 11);
        request.set(http::field::content_type, test::FormContentType());
        request.set(http::field::origin, origin);
        request.body() = test::BrowserForm(test::kFormBoundary, "photo", "p.jpg", s_photo);
        return test::Send(Port(), std::move(request));
    };
    const test::Reply allowed = post(kSite);
    EXPECT_EQ(allowed[http::field::access_control_allow_origin], kSite);
    // Unless this header names it, the browser hides Pravik-Verdict from the page's script, even
    // for an allowed origin.
    EXPECT_NE(allowed[http::field::access_control_expose_headers].find("Pravik-Verdict"), std::string::npos);
    // The answer differs by origin, so a cache must not give one site's copy to another.
    EXPECT_EQ(allowed[http::field::vary], "Origin");
    EXPECT_EQ(post("https://evil.example").count(http::field::access_control_allow_origin), 0u);

    // The question a browser asks by OPTIONS before a cross-origin request that needs permission;
    // the two request headers name the method and the header it means to send.
    auto preflight = [&](const std::string& origin) {
        test::Request request(http::verb::options, "/v1/check", 11);
        request.set(http::field::origin, origin);
        request.set(http::field::access_control_request_method, "POST");
        request.set(http::field::access_control_request_headers, "content-type");
        return test::Send(Port(), std::move(request));
    };
    const test::Reply asked = preflight("http://localhost:3000");
    EXPECT_EQ(asked.result_int(), 204);
    EXPECT_EQ(asked[http::field::access_control_allow_origin], "http://localhost:3000");
    EXPECT_EQ(asked[http::field::access_control_allow_methods], "POST");
    EXPECT_NE(asked[http::field::access_control_allow_headers].find("Content-Type"), std::string::npos);
    EXPECT_TRUE(asked.body().empty());
    EXPECT_EQ(preflight("https://evil.example").result_int(), 405);

    // None by default.
    ServeProcess plain({"--workers", "1"});
    test::Request request(http::verb::options, "/v1/check", 11);
    request.set(http::field::origin, kSite);
    request.set(http::field::access_control_request_method, "POST");
    const test::Reply refused = test::Send(plain.Port(), std::move(request));
    EXPECT_EQ(refused.result_int(), 405);
    EXPECT_EQ(refused.count(http::field::access_control_allow_origin), 0u);
}

TEST_F(ServeUploadsTest, TheAdminAddressServesHealthAndMetricsAlone)
{
    const unsigned short admin = s_server->AdminPort();
    ASSERT_NE(admin, 0);
    struct Case {
        unsigned short port;
        const char* target;
        int status;
    };
    // Health and metrics are the admin address's alone, out of the public's reach.
    const Case cases[] = {
        {admin, "/healthz", 200},  {admin, "/readyz", 200},  {admin, "/metrics", 200},  {admin, "/", 404},
        {Port(), "/healthz", 404}, {Port(), "/readyz", 404}, {Port(), "/metrics", 404},
    };
    for (const Case& c : cases)
        EXPECT_EQ(test::Get(c.port, c.target).result_int(), c.status) << c.port << c.target;
    EXPECT_NE(test::Get(admin, "/metrics").body().find("pravik_requests_total"), std::string::npos);
    // The photo routes do not exist at the admin address, hence 404 and not the 405 of a wrong
    // method.
    EXPECT_EQ(test::Post(admin, "/v1/check", s_photo, "image/jpeg").result_int(), 404);

    ServeProcess both({"--admin-listen", "127.0.0.1:0", "--admin-routes-on-listen"});
    EXPECT_EQ(test::Get(both.Port(), "/healthz").result_int(), 200);
    EXPECT_EQ(test::Get(both.AdminPort(), "/healthz").result_int(), 200);
}

TEST(ServeAdminFloodTest, SlowBodiesToTheAdminAddressAreRefusedAtOnceAndOneClientCannotTakeIt)
{
    ServeProcess server({"--workers", "1", "--admin-listen", "127.0.0.1:0"});
    // 16 connections from four other addresses, each sending a body to /metrics a byte at a time.
    std::vector<std::unique_ptr<test::RawConnection>> flood;
    for (int i = 0; i < 16; ++i) {
        const std::string from = "127.0.0." + std::to_string(2 + i % 4);
        flood.push_back(std::make_unique<test::RawConnection>(server.AdminPort(), from.c_str()));
        flood.back()->Send("GET /metrics HTTP/1.1\r\nHost: x\r\nContent-Length: 1000\r\n\r\na");
    }
    // The 1000 bytes declared never arrive in full, so a 413 within two seconds cannot have waited
    // for them.
    for (auto& connection : flood)
        EXPECT_EQ(test::ParseReplies(connection->ReadToClose(2s)).at(0).result_int(), 413);
    // One client's many idle connections leave room for the probes.
    std::vector<std::unique_ptr<test::RawConnection>> idle;
    // These send nothing and stay open as long as the vector lives, which is through all five
    // probes.
    for (int i = 0; i < 16; ++i)
        idle.push_back(std::make_unique<test::RawConnection>(server.AdminPort(), "127.0.0.2"));
    for (int probe = 0; probe < 5; ++probe)
        EXPECT_EQ(test::Get(server.AdminPort(), "/healthz").result_int(), 200);
}

TEST(ServeFloodTest, ProbesOnTheAdminAddressAreAnsweredWhileClientsHoldEveryConnection)
{
    ServeProcess server({"--workers", "1", "--max-connections", "8", "--max-client-connections", "8",
                         "--admin-listen", "127.0.0.1:0"});
    std::vector<std::unique_ptr<test::RawConnection>> flood;
    // 32 connections compete for 8 places, and the limit for one client is set to the same 8, so
    // that a single client can take them all. Three bytes of a declared 1000 leave the server
    // waiting for the rest on each connection it accepts.
    for (int i = 0; i < 32; ++i) {
        flood.push_back(std::make_unique<test::RawConnection>(server.Port()));
        flood.back()->Send("POST /v1/check HTTP/1.1\r\nHost: x\r\nContent-Length: 1000\r\n\r\nabc");
    }
    for (int probe = 0; probe < 5; ++probe)
        EXPECT_EQ(test::Get(server.AdminPort(), "/healthz").result_int(), 200);
}

TEST(ServeWorkerTest, AFormWaitsForAWorkerAndIsNeverParsedOnAnIoThread)
{
    // One worker, busy for a while, and a queue of one, taken: a form of garbage, which an I/O
    // thread would refuse at once with 400, is refused as busy instead, before any parsing.
    ServeProcess server({"--workers", "1", "--queue", "1", "--check-delay-ms", "2000"});
    const std::string photo = test::ReadFile(test::TestPhotograph("id_white_01.jpg").string());
    auto post = [&] { return test::Post(server.Port(), "/v1/check", photo, "image/jpeg").result_int(); };
    // std::launch::async gives the post a thread of its own, as it blocks until the answer. A
    // deferred call would not start before get(), and the wait for the metrics below would fail.
    auto running = std::async(std::launch::async, post);
    // Without this wait the second check could arrive while the first still sits in the queue,
    // which holds one, and be refused in place of the form.
    ASSERT_TRUE(test::MetricsOnceTheyHold(server.Port(), {"pravik_in_flight 1"}));
    auto queued = std::async(std::launch::async, post);
    ASSERT_TRUE(test::MetricsOnceTheyHold(server.Port(), {"pravik_in_flight 1", "pravik_queue_length 1"}));
    EXPECT_EQ(test::Post(server.Port(), "/v1/check", "garbage", test::FormContentType()).result_int(), 503);
    EXPECT_EQ(running.get(), 200);
    EXPECT_EQ(queued.get(), 200);
}

} // namespace
} // namespace pravik
