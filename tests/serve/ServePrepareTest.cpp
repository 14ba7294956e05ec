// Photos sent with ?prepare=1: read up to --max-prepare-body, prepared, then checked, exported or
// explained as any other.
#include "check/PhotoRules.h"
#include "files/ExportLayout.h"
#include "tests/check/LargePhotos.h"
#include "tests/serve/ServeProcess.h"
#include "tests/serve/TestClient.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace pravik {
namespace {

using namespace std::chrono_literals;
using test::ServeProcess;
namespace http = boost::beast::http;

constexpr const char* kBoundary = "----WebKitFormBoundaryx8Fq0WQn4p1ZsA2c";

std::string AsText(const test::Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// The server and the photo are shared by the suite and held by pointer, so the process starts in
// SetUpTestSuite and is stopped by the delete in TearDownTestSuite, instead of at static
// initialisation and program exit.
class ServePrepareTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_server = new ServeProcess({"--workers", "2"});
        s_phone = new std::string(AsText(test::PhoneJpeg()));
    }
    static void TearDownTestSuite()
    {
        delete s_server;
        delete s_phone;
    }
    static unsigned short Port() { return s_server->Port(); }

    static ServeProcess* s_server;
    static std::string* s_phone;
};

ServeProcess* ServePrepareTest::s_server = nullptr;
std::string* ServePrepareTest::s_phone = nullptr;

TEST_F(ServePrepareTest, ALargePhotoIsPreparedOnEveryPhotoRoute)
{
    const std::string form = std::string("multipart/form-data; boundary=") + kBoundary;
    // The same photo goes once as the bare body and once inside a form. The boundary in the
    // content type must be the one the form is built with, or the parts cannot be found.
    for (const auto& [body, type] : {std::pair{*s_phone, std::string("image/jpeg")},
                                     {test::BrowserForm(kBoundary, "photo", "phone.jpg", *s_phone), form}}) {
        const test::Reply checked = test::Post(Port(), "/v1/check?prepare=1", body, type);
        ASSERT_EQ(checked.result_int(), 200) << type << ": " << checked.body();
        const auto report = nlohmann::json::parse(checked.body());
        EXPECT_EQ(report["verdict"], "pass") << type;
        ASSERT_TRUE(report.contains("prepared")) << type;
        // The original size is that of the photo alone: in the form round the body is longer by
        // the multipart framing, which must not be counted.
        EXPECT_EQ(report["prepared"]["original_bytes"], s_phone->size());
        EXPECT_LT(report["bytes"].get<std::size_t>(), kPhotoFileSizeLimit);
        // The report's own size is that of the prepared photo, the one that was checked, and so
        // lies under the limit that the photo as sent exceeds.
        EXPECT_EQ(report["bytes"], report["prepared"]["bytes"]);
    }

    const test::Reply exported = test::Post(Port(), "/v1/export?prepare=1", *s_phone, "image/jpeg");
    ASSERT_EQ(exported.result_int(), 200) << exported.body();
    EXPECT_EQ(exported[http::field::content_type], "image/jpeg");
    EXPECT_EQ(exported["Pravik-Verdict"], "pass");
    const std::string& bytes = exported.body();
    // The mark is looked for at the end of the bytes as received, so a body cut short in transit
    // would fail here.
    EXPECT_TRUE(EndsWithPassMark({reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()}));

    // The parameter must be found behind another one too, and a parameter the route does not know
    // must not get the request refused.
    const test::Reply explained = test::Post(Port(), "/v1/explain?other=2&prepare=1", *s_phone, "image/jpeg");
    EXPECT_EQ(explained.result_int(), 200);
    EXPECT_EQ(explained[http::field::content_type], "image/png");
    EXPECT_EQ(explained["Pravik-Verdict"], "pass");
}

// Refused for its length: the size verdict, or 413 for a body over --max-body.
bool RefusedForItsLength(const test::Reply& reply)
{
    // The status is looked at first because only a 200 is read as a report. A status other than
    // 200 and 413 counts as no refusal for length, so a server error cannot pass for one.
    if (reply.result_int() != 200)
        return reply.result_int() == 413;
    return nlohmann::json::parse(reply.body())["verdict"] == "size";
}

TEST_F(ServePrepareTest, AnswersAsPravikCheckPrepareDoes)
{
    test::TempDir dir;
    // The file is written from the bytes that are posted below, so both programs prepare the same
    // input.
    test::WriteBytes(dir / "phone.jpg", test::Bytes(s_phone->begin(), s_phone->end()));
    const std::string command = std::string("'") + PRAVIK_CHECK_PROGRAM + "' --json --prepare '"
                                + (dir / "phone.jpg").string() + "' >'" + (dir / "out.jsonl").string()
                                + "' 2>/dev/null </dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    auto batch = nlohmann::json::parse(test::ReadFile((dir / "out.jsonl").string()));
    // The batch names the path it was given, while the raw upload has no name, so this key is
    // dropped on both sides. The rest must agree, including the figures on the preparation.
    batch.erase("file");
    auto served =
        nlohmann::json::parse(test::Post(Port(), "/v1/check?prepare=1", *s_phone, "image/jpeg").body());
    served.erase("file");
    EXPECT_EQ(served, batch);
}

TEST_F(ServePrepareTest, WithoutItALargePhotoIsRefusedForItsLength)
{
    // Only the exact pair prepare=1 turns it on. The values 11 and xprepare=1 both contain that
    // text and would get through a plain substring search.
    for (const char* query : {"", "?prepare=0", "?prepare=11", "?xprepare=1"})
        EXPECT_TRUE(
            RefusedForItsLength(test::Post(Port(), std::string("/v1/check") + query, *s_phone, "image/jpeg")))
            << query;
}

TEST_F(ServePrepareTest, APhotoThatMeetsTheRulesIsCheckedAsItIs)
{
    const std::string small = test::ReadFile(test::TestPhotograph("id_white_01.jpg").string());
    const test::Reply reply = test::Post(Port(), "/v1/check?prepare=1", small, "image/jpeg");
    ASSERT_EQ(reply.result_int(), 200);
    const auto report = nlohmann::json::parse(reply.body());
    EXPECT_EQ(report["verdict"], "pass");
    // The request to prepare is no order to re-encode: a photo within the rules keeps its bytes,
    // so the reported size equals the size sent and the report has no section on preparation.
    EXPECT_FALSE(report.contains("prepared"));
    EXPECT_EQ(report["bytes"], small.size());
}

TEST(ServePrepareLimitsTest, ABodyOverItsCapIsRefusedUnread)
{
    // With a cap of 100,000 bytes, the body of 200,000 is over it and gets 413. The one of 90,000
    // is under it and is read, but being no image it cannot be prepared and ends with an ordinary
    // verdict.
    ServeProcess server({"--workers", "1", "--max-prepare-body", "100000"});
    const std::string large(200'000, 'x');
    EXPECT_EQ(test::Post(server.Port(), "/v1/check?prepare=1", large, "image/jpeg").result_int(), 413);
    const std::string under(90'000, 'x');
    const test::Reply unread = test::Post(server.Port(), "/v1/check?prepare=1", under, "image/jpeg");
    ASSERT_EQ(unread.result_int(), 200);
    EXPECT_EQ(nlohmann::json::parse(unread.body())["verdict"], "size") << "no image: today's verdict";
}

// Each worker holds two bodies of up to --max-prepare-body at a time; a photo that meets the rules
// still waits in the queue as before.
TEST(ServePrepareLimitsTest, UploadsToPrepareThatStallAfterTheirHeadersHoldNoPlace)
{
    // Eight uploads that declare 40 MiB and send nothing more, where one worker holds two bodies.
    ServeProcess server({"--workers", "1"});
    // The connections stay open for as long as this vector lives. It is declared after the server
    // and so destroyed before it, which closes them before the server is told to stop and has to
    // drain.
    std::vector<std::unique_ptr<test::RawConnection>> stalled;
    for (int i = 0; i < 8; ++i) {
        stalled.push_back(std::make_unique<test::RawConnection>(server.Port(), "127.0.0.2"));
        stalled.back()->Send("POST /v1/check?prepare=1 HTTP/1.1\r\nHost: x\r\nContent-Type: image/jpeg\r\n"
                             "Content-Length: 41943040\r\n\r\n");
    }
    // The pause gives the server time to read the eight headers. Without it the whole photo could
    // arrive first and pass without having met a stalled upload.
    std::this_thread::sleep_for(300ms);
    const std::string phone = AsText(test::PhoneJpeg());
    EXPECT_EQ(test::Post(server.Port(), "/v1/check?prepare=1", phone, "image/jpeg").result_int(), 200);
}

TEST(ServePrepareLimitsTest, PhotosToPrepareBeyondTheWorkersAreRefusedAtOnce)
{
    // The delay keeps the single worker busy for two seconds, long enough for the requests below
    // to find one photo in the check and another waiting.
    ServeProcess server({"--workers", "1", "--check-delay-ms", "2000"});
    const std::string phone = AsText(test::PhoneJpeg());
    auto prepare = [&] { return test::Post(server.Port(), "/v1/check?prepare=1", phone, "image/jpeg"); };
    // Both threads use the lambda's references to the server and the photo. That holds even if the
    // ASSERT below returns early, because a future from std::async waits for its thread when
    // destroyed, and these are destroyed before what they refer to.
    auto running = std::async(std::launch::async, prepare);
    auto queued = std::async(std::launch::async, prepare);
    // Both bodies whole, so both hold their places: one checked, one waiting.
    ASSERT_TRUE(test::MetricsOnceTheyHold(server.Port(), {"pravik_in_flight 1", "pravik_queue_length 1"}));
    const test::Reply refused = prepare();
    EXPECT_EQ(refused.result_int(), 503);
    EXPECT_EQ(refused[http::field::retry_after], "1");
    // An ordinary photo takes none of the places for bodies to prepare, so it is queued behind the
    // two and answered, where a third one to prepare was turned away.
    const std::string small = test::ReadFile(test::TestPhotograph("id_white_01.jpg").string());
    EXPECT_EQ(test::Post(server.Port(), "/v1/check", small, "image/jpeg").result_int(), 200);
    // Both answers must be in before the last request: until then the two places are still held
    // and it would get 503 like the one above.
    EXPECT_EQ(running.get().result_int(), 200);
    EXPECT_EQ(queued.get().result_int(), 200);
    EXPECT_EQ(prepare().result_int(), 200) << "the worker's slots are free again";
}

} // namespace
} // namespace pravik
