// What one client may take of what all share: the queue and the places for photos to prepare. A
// flood from one address is the one refused, not a candidate from another.
#include "tests/check/LargePhotos.h"
#include "tests/serve/ServeProcess.h"
#include "tests/serve/TestClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <utility>
#include <vector>

namespace pravik {
namespace {

using namespace std::chrono_literals;
using test::ServeProcess;

std::string PhotoPost(const std::string& target, const std::string& body)
{
    return "POST " + target + " HTTP/1.1\r\nHost: x\r\nContent-Type: image/jpeg\r\nContent-Length: "
           + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string StatusOf(const std::string& answer)
{
    return answer.substr(0, answer.find("\r\n"));
}

TEST(ServeSharesTest, AFullQueueRefusesTheClientWithTheMostChecks)
{
    ServeProcess server({"--workers", "1", "--queue", "2", "--check-delay-ms", "1500"});
    const std::string photo =
        PhotoPost("/v1/check", test::ReadFile(test::TestPhotograph("id_white_01.jpg").string()));
    // The queue full with a check of each of two addresses, one of which also has the check running,
    // each taken in turn before the next is sent.
    std::vector<std::unique_ptr<test::RawConnection>> flood;
    const std::pair<const char*, const char*> sent[] = {{"127.0.0.2", "pravik_queue_length 0"},
                                                        {"127.0.0.3", "pravik_queue_length 1"},
                                                        {"127.0.0.2", "pravik_queue_length 2"}};
    for (const auto& [from, queued] : sent) {
        flood.push_back(std::make_unique<test::RawConnection>(server.Port(), from));
        flood.back()->Send(photo);
        ASSERT_TRUE(test::MetricsOnceTheyHold(server.Port(), {"pravik_in_flight 1", queued})) << from;
    }
    test::RawConnection candidate(server.Port());
    candidate.Send(photo);
    EXPECT_EQ(StatusOf(flood.back()->ReadOne(15s)), "HTTP/1.1 503 Service Unavailable")
        << "the newest check of the address with two gave way";
    EXPECT_EQ(StatusOf(candidate.ReadOne(15s)), "HTTP/1.1 200 OK");
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(StatusOf(flood[i]->ReadOne(15s)), "HTTP/1.1 200 OK") << i;
}

TEST(ServeSharesTest, OneClientHoldsNoMoreThanItsShareOfThePhotosToPrepare)
{
    // Two workers hold four bodies to prepare: one address's stalled uploads take two of them.
    ServeProcess server({"--workers", "2"});
    const std::string head = "POST /v1/check?prepare=1 HTTP/1.1\r\nHost: x\r\nContent-Type: image/jpeg\r\n"
                             "Content-Length: 41943040\r\n\r\n";
    std::vector<std::unique_ptr<test::RawConnection>> stalled;
    for (int i = 0; i < 4; ++i) {
        stalled.push_back(std::make_unique<test::RawConnection>(server.Port(), "127.0.0.2"));
        stalled.back()->Send(head + std::string(1000, 'x'));
    }
    // Whichever two the server read last are refused, as slowly as a loaded machine answers; once
    // both are, all four have been read, and the other two are held without an answer.
    std::vector<bool> refused(stalled.size(), false);
    int refusals = 0;
    for (const auto giveUp = std::chrono::steady_clock::now() + 20s;
         refusals < 2 && std::chrono::steady_clock::now() < giveUp;) {
        for (std::size_t i = 0; i < stalled.size(); ++i) {
            if (!refused[i] && StatusOf(stalled[i]->ReadOne(50ms)) == "HTTP/1.1 503 Service Unavailable") {
                refused[i] = true;
                ++refusals;
            }
        }
    }
    EXPECT_EQ(refusals, 2);
    for (std::size_t i = 0; i < stalled.size(); ++i) {
        if (!refused[i]) {
            EXPECT_EQ(stalled[i]->ReadOne(300ms), "") << i;
        }
    }
    const test::Bytes phone = test::PhoneJpeg();
    test::RawConnection candidate(server.Port());
    candidate.Send(PhotoPost("/v1/check?prepare=1", std::string(phone.begin(), phone.end())));
    EXPECT_EQ(StatusOf(candidate.ReadOne(60s)), "HTTP/1.1 200 OK");
}

TEST(ServeSharesTest, FormsBeingReadHoldNoMoreThanTheClientsShareOfBytes)
{
    // One worker: 32 MiB for forms and large answers, 8 MiB of them to one client.
    ServeProcess server({"--workers", "1", "--max-body", "4000000"});
    const std::string head =
        "POST /v1/check HTTP/1.1\r\nHost: x\r\nContent-Type: multipart/form-data; boundary=b\r\n"
        "Content-Length: 3000000\r\n\r\n--b\r\n";
    std::vector<std::unique_ptr<test::RawConnection>> forms;
    for (int i = 0; i < 3; ++i) {
        forms.push_back(std::make_unique<test::RawConnection>(server.Port(), "127.0.0.2"));
        forms.back()->Send(head);
    }
    int refused = 0; // whichever came last
    for (auto& form : forms)
        refused += StatusOf(form->ReadOne(1s)) == "HTTP/1.1 503 Service Unavailable";
    EXPECT_EQ(refused, 1);
    test::RawConnection other(server.Port());
    other.Send(head);
    EXPECT_FALSE(other.ClosedByPeer(300ms)) << "another client's form is read";
}

} // namespace
} // namespace pravik
