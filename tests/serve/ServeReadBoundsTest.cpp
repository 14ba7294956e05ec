// What the reading of a body may cost and what of it counts: lines that never end, trailers, the
// time a long body gets.
#include "tests/serve/SharedServerTest.h"

#include <gtest/gtest.h>

#include <thread>

namespace pravik {
namespace {

using namespace std::chrono_literals;
namespace http = boost::beast::http;

class ServeReadBoundsTest : public test::SharedServerTest {
protected:
    static void SetUpTestSuite() { StartServer({"--workers", "1"}); }

    // A chunked photo of the passing photograph, then `trailer`.
    static std::string ChunkedPhoto(const std::string& trailer)
    {
        char size[16];
        std::snprintf(size, sizeof size, "%zx", s_photo.size());
        return "POST /v1/check HTTP/1.1\r\nHost: x\r\nContent-Type: image/jpeg\r\nTransfer-Encoding: "
               "chunked\r\n\r\n"
               + std::string(size) + "\r\n" + s_photo + "\r\n0\r\n" + trailer + "\r\n";
    }
};

TEST_F(ServeReadBoundsTest, AChunkLineOrTrailerThatNeverEndsIs400)
{
    struct Case {
        const char* name;
        std::string start; // after the headers
        char filler;
    };
    const Case cases[] = {
        {"size line", "1", '0'},
        {"extension", "1;ext=", 'a'},
        {"trailer", "0\r\nX-Trailer: ", 'a'},
    };
    const std::string piece(64 * 1024, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::RawConnection connection(Port());
        connection.Send("POST /v1/check HTTP/1.1\r\nHost: x\r\nContent-Type: image/jpeg\r\n"
                        "Transfer-Encoding: chunked\r\n\r\n"
                        + c.start);
        const std::string filler(piece.size(), c.filler);
        // 4 MiB at most: far more than any line needs, and bounded for the old behaviour too.
        for (int n = 0; n < 64 && connection.Send(filler); ++n) { }
        const auto replies = test::ParseReplies(connection.ReadToClose(2s));
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(replies[0].result_int(), 400);
        EXPECT_TRUE(connection.ClosedByPeer(3s));
    }
}

TEST_F(ServeReadBoundsTest, TrailerFieldsAreReadAndIgnored)
{
    test::RawConnection connection(Port());
    connection.Send(ChunkedPhoto("Content-Type: multipart/form-data; boundary=x\r\nConnection: close\r\n"));
    connection.Send("GET /healthz HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    const auto replies = test::ParseReplies(connection.ReadToClose(20s));
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0].result_int(), 200);
    EXPECT_EQ(replies[0]["Pravik-Verdict"], "pass");
    EXPECT_TRUE(replies[0].keep_alive());
    EXPECT_EQ(replies[1].body(), "ok\n");
}

TEST(ServeBodyTimeTest, ALongerBodyGetsLongerAtTheFloorRate)
{
    // 100 KB at 25 KB/s: four seconds, where --body-timeout alone gives one; the floor rate of 20 KB/s
    // gives a second more for every 20 KB.
    test::ServeProcess server({"--workers", "1", "--body-timeout", "1", "--min-body-rate", "20000"});
    const std::string photo = test::ReadFile(test::TestPhotograph("id_white_01.jpg").string());
    const std::string form =
        test::BrowserForm("b0undary", "photo", "p.jpg", photo) + std::string(100'000 - photo.size(), '\n');
    test::RawConnection connection(server.Port());
    connection.Send("POST /v1/check HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
                    "Content-Type: multipart/form-data; boundary=b0undary\r\n"
                    "Content-Length: "
                    + std::to_string(form.size()) + "\r\n\r\n");
    bool sent = true;
    for (std::size_t at = 0; at < form.size() && sent; at += 5000) {
        sent = connection.Send(form.substr(at, 5000));
        std::this_thread::sleep_for(200ms);
    }
    EXPECT_TRUE(sent);
    const auto replies = test::ParseReplies(connection.ReadToClose(20s));
    ASSERT_EQ(replies.size(), 1u) << server.Log();
    EXPECT_EQ(replies[0]["Pravik-Verdict"], "pass");
}

} // namespace
} // namespace pravik
