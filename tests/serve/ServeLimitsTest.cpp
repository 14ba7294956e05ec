// The service under slow clients, a full queue, too many connections and a drain.
#include "tests/serve/ServeProcess.h"
#include "tests/serve/TestClient.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <future>
#include <memory>
#include <thread>

namespace pravik {
namespace {

using test::ServeProcess;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

std::string Photo()
{
    return test::ReadFile(test::TestPhotograph("id_white_01.jpg").string());
}

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

bool Answers(test::RawConnection& connection)
{
    return connection.Send("GET /healthz HTTP/1.1\r\nHost: localhost\r\n\r\n")
           && connection.ReadToClose(500ms).starts_with("HTTP/1.1 200");
}

// A connection the server counts as open: it has answered on it. A loaded machine may still be
// closing the readiness probe's connection, which counts too, so a refused one is tried again.
std::unique_ptr<test::RawConnection> ServedConnection(unsigned short port)
{
    for (const auto giveUp = Clock::now() + 10s; Clock::now() < giveUp; std::this_thread::sleep_for(100ms)) {
        auto connection = std::make_unique<test::RawConnection>(port);
        if (Answers(*connection))
            return connection;
    }
    return nullptr;
}

// Sends `head`, then one byte of `trickle` every 200 ms until the server hangs up; the seconds that took.
double SecondsUntilCutOff(unsigned short port, const std::string& head, const std::string& trickle)
{
    test::RawConnection connection(port);
    const auto start = Clock::now();
    connection.Send(head);
    for (char byte : trickle) {
        if (!connection.Send(std::string(1, byte)) || connection.ClosedByPeer(200ms))
            return SecondsSince(start);
    }
    return -1;
}

class ServeLimitsTest : public ::testing::Test {
protected:
    void SetUp() override { m_photo = Photo(); }
    std::string m_photo;
};

TEST_F(ServeLimitsTest, ASlowSenderIsCutOffWhileOthersAreAnswered)
{
    ServeProcess server({"--workers", "1", "--header-timeout", "1", "--body-timeout", "2"});
    const std::string trickle(100, 'a');
    auto slowHeader = std::async(std::launch::async, [&] {
        return SecondsUntilCutOff(server.Port(), "POST /v1/check HTTP/1.1\r\nHost: x\r\nX-Slow: ", trickle);
    });
    auto slowBody = std::async(std::launch::async, [&] {
        return SecondsUntilCutOff(
            server.Port(), "POST /v1/check HTTP/1.1\r\nHost: x\r\nContent-Length: 1000\r\n\r\n", trickle);
    });
    std::this_thread::sleep_for(300ms);
    const auto start = Clock::now();
    EXPECT_EQ(test::Post(server.Port(), "/v1/check", m_photo, "image/jpeg").result_int(), 200);
    const double other = SecondsSince(start) + 0.3;

    // Cut off by the deadlines, not by the trickle running out (100 bytes take 20 s).
    const double header = slowHeader.get();
    const double body = slowBody.get();
    EXPECT_LT(other, header);
    EXPECT_GE(header, 0.9);
    EXPECT_LT(header, 5.0);
    EXPECT_GE(body, 1.9);
    EXPECT_LT(body, 7.0);
    for (const char* closed : {"\"closed\":\"header_timeout\"", "\"closed\":\"body_timeout\""}) {
        const std::string log = server.LogOnceItHolds(closed);
        EXPECT_NE(log.find(closed), std::string::npos) << log;
    }
}

TEST_F(ServeLimitsTest, AFullQueueAnswers503AtOnce)
{
    ServeProcess server({"--workers", "1", "--queue", "1", "--check-delay-ms", "3000"});
    auto post = [&] { return test::Post(server.Port(), "/v1/check", m_photo, "image/jpeg"); };
    auto running = std::async(std::launch::async, post);
    ASSERT_TRUE(test::MetricsOnceTheyHold(server.Port(), {"pravik_in_flight 1"}));
    auto queued = std::async(std::launch::async, post);
    ASSERT_TRUE(test::MetricsOnceTheyHold(server.Port(), {"pravik_in_flight 1", "pravik_queue_length 1"}));

    const test::Reply refused = post();
    EXPECT_EQ(refused.result_int(), 503);
    EXPECT_EQ(running.wait_for(0s), std::future_status::timeout) << "refused only once the worker was free";
    EXPECT_EQ(refused[boost::beast::http::field::retry_after], "1");
    EXPECT_EQ(test::Get(server.Port(), "/healthz").result_int(), 200); // still accepting

    EXPECT_EQ(running.get().result_int(), 200);
    EXPECT_EQ(queued.get().result_int(), 200);
    EXPECT_NE(test::Get(server.Port(), "/metrics").body().find("pravik_refused_busy_total 1"),
              std::string::npos);
}

TEST_F(ServeLimitsTest, AtTheCapTheOldestConnectionInItsHeadersMakesRoom)
{
    ServeProcess server({"--max-connections", "2"});
    auto first = ServedConnection(server.Port());
    ASSERT_TRUE(first);
    std::this_thread::sleep_for(50ms);
    auto second = ServedConnection(server.Port());
    ASSERT_TRUE(second);
    // Both wait for their next request; the one that has waited longer gives way.
    test::RawConnection third(server.Port());
    EXPECT_TRUE(Answers(third));
    EXPECT_TRUE(first->ClosedByPeer(2s));
    EXPECT_TRUE(Answers(*second));
    EXPECT_NE(test::Get(server.Port(), "/metrics")
                  .body()
                  .find("pravik_unanswered_closes_total{reason=\"evicted\"}"),
              std::string::npos);
}

TEST_F(ServeLimitsTest, ConnectionsOverTheCapAreClosedAtOnceWhenNoneIsInItsHeaders)
{
    ServeProcess server({"--max-connections", "2"});
    std::this_thread::sleep_for(300ms); // the readiness probe's connection gone
    std::vector<std::unique_ptr<test::RawConnection>> sending;
    for (int i = 0; i < 2; ++i) {
        sending.push_back(std::make_unique<test::RawConnection>(server.Port()));
        sending.back()->Send("POST /v1/check HTTP/1.1\r\nHost: x\r\nContent-Length: 1000\r\n\r\nabc");
    }
    std::this_thread::sleep_for(300ms);
    test::RawConnection third(server.Port());
    EXPECT_TRUE(third.ClosedByPeer(2s));
    EXPECT_FALSE(sending[0]->ClosedByPeer(100ms));
}

TEST_F(ServeLimitsTest, AtTheCapABodyBelowTheMinimumRateMakesRoom)
{
    ServeProcess server({"--max-connections", "2", "--min-body-rate", "100"});
    std::this_thread::sleep_for(300ms); // the readiness probe's connection gone
    const std::string head = "POST /v1/check HTTP/1.1\r\nHost: x\r\nContent-Length: 20000\r\n\r\n";
    test::RawConnection trickling(server.Port());
    trickling.Send(head + "a");
    test::RawConnection keepingUp(server.Port());
    keepingUp.Send(head + std::string(1000, 'a')); // 1000 bytes in 1.5 s keep above 100 a second
    std::this_thread::sleep_for(1500ms);

    // The senders' own client would only trade one slow body for another: senders evicted and
    // back again would evict each other in turn.
    test::RawConnection same(server.Port());
    EXPECT_TRUE(same.ClosedByPeer(2s));
    test::RawConnection third(server.Port(), "127.0.0.2");
    EXPECT_TRUE(Answers(third));
    EXPECT_TRUE(trickling.ClosedByPeer(2s));
    EXPECT_FALSE(keepingUp.ClosedByPeer(100ms));
    EXPECT_NE(test::Get(server.Port(), "/metrics")
                  .body()
                  .find("pravik_unanswered_closes_total{reason=\"evicted\"}"),
              std::string::npos);
}

TEST_F(ServeLimitsTest, OneClientAddressHasItsOwnCap)
{
    ServeProcess server({"--max-client-connections", "2"});
    auto first = ServedConnection(server.Port());
    auto second = ServedConnection(server.Port());
    ASSERT_TRUE(first && second);
    test::RawConnection third(server.Port());
    EXPECT_TRUE(third.ClosedByPeer(2s));
    // Another address of the loopback network is another client.
    test::RawConnection other(server.Port(), "127.0.0.2");
    EXPECT_TRUE(Answers(other));
    EXPECT_TRUE(Answers(*first));
}

TEST_F(ServeLimitsTest, SigtermLetsRequestsInFlightFinishAndExitsZero)
{
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        ServeProcess server({"--workers", "2", "--check-delay-ms", "1000"});
        std::vector<std::future<test::Reply>> inFlight;
        for (int i = 0; i < 3; ++i)
            inFlight.push_back(std::async(std::launch::async, [&] {
                test::Request request(boost::beast::http::verb::post, "/v1/check", 11);
                request.body() = m_photo;
                return test::Send(server.Port(), std::move(request), true);
            }));
        // Two checks running and one waiting, all read before the signal.
        ASSERT_TRUE(
            test::MetricsOnceTheyHold(server.Port(), {"pravik_in_flight 2", "pravik_queue_length 1"}));
        server.Signal(signal);

        // New connections are refused while the checks still run. One that meets the acceptor as
        // it closes is reset instead: either way the server takes no new one.
        boost::system::error_code refused;
        for (const auto giveUp = Clock::now() + 10s; Clock::now() < giveUp;
             std::this_thread::sleep_for(20ms)) {
            boost::asio::io_context io;
            boost::asio::ip::tcp::socket socket(io);
            socket.connect({boost::asio::ip::make_address("127.0.0.1"), server.Port()}, refused);
            if (refused)
                break;
        }
        EXPECT_TRUE(refused == boost::asio::error::connection_refused
                    || refused == boost::asio::error::connection_reset)
            << refused.message();
        EXPECT_TRUE(std::any_of(inFlight.begin(), inFlight.end(), [](const auto& reply) {
            return reply.wait_for(0s) == std::future_status::timeout;
        })) << "the acceptor closed only once every check was answered";

        for (auto& reply : inFlight) {
            const test::Reply answered = reply.get();
            EXPECT_EQ(answered.result_int(), 200);
            EXPECT_FALSE(answered.keep_alive());
        }
        EXPECT_EQ(server.WaitForExit(10), 0) << server.Log();
    }
}

} // namespace
} // namespace pravik
