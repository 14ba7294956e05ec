// The service's start without its cascade, and its drain under load.
#include "tests/serve/ServeProcess.h"
#include "tests/serve/TestClient.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <future>
#include <memory>
#include <regex>
#include <thread>

namespace pravik {
namespace {

using namespace std::chrono_literals;

TEST(ServeStartTest, ACascadeThatDoesNotLoadIsLoggedAndEndsTheService)
{
    struct Case {
        const char* name;
        const char* cascade; // the file's bytes, or none
        const char* reason;
    };
    const Case cases[] = {
        {"missing", nullptr, "no such file"},
        {"damaged", "<opencv_storage><cascade>", "not a cascade that OpenCV reads"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The program looks for its cascade beside itself.
        test::TempDir dir;
        const auto program = dir / "pravik-serve";
        std::filesystem::copy_file(PRAVIK_SERVE_PROGRAM, program);
        if (c.cascade)
            test::WriteBytes(dir / "opencvRes.xml",
                             test::Bytes(c.cascade, c.cascade + std::strlen(c.cascade)));
        const std::string log = (dir / "log").string();
        const std::string command = "timeout 30 '" + program.string()
                                    + "' --listen 127.0.0.1:0 --workers 2 </dev/null 2>'" + log + "'";
        const int status = std::system(command.c_str());
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
        const std::string text = test::ReadFile(log);
        EXPECT_NE(text.find("cannot load the cascade " + (dir / "opencvRes.xml").string() + ": " + c.reason),
                  std::string::npos)
            << text;
    }
}

// The answers of routes `route` in the log.
std::size_t LoggedAnswers(const std::string& log, const std::string& route)
{
    const std::regex line("\"route\":\"" + route + "\",\"status\":[0-9]");
    return static_cast<std::size_t>(
        std::distance(std::sregex_iterator(log.begin(), log.end(), line), std::sregex_iterator()));
}

TEST(ServeStopTest, ADrainUnderSteadyLoadAnswersEveryRequestItReadAndExitsZero)
{
    const std::string photo = test::ReadFile(test::TestPhotograph("id_white_01.jpg").string());
    constexpr int kRuns = 50;
    // Each run's server starts while the run before drains: under the sanitizers fifty starts one
    // after the other took most of the test's time limit on two cores.
    const auto start = [] {
        return std::async(std::launch::async, [] {
            return std::make_unique<test::ServeProcess>(
                std::vector<std::string>{"--workers", "2", "--drain-timeout", "10"});
        });
    };
    auto next = start();
    for (int run = 0; run < kRuns; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const std::unique_ptr<test::ServeProcess> started = next.get();
        test::ServeProcess& server = *started;
        if (run + 1 < kRuns)
            next = start();
        std::atomic<bool> stop{false};
        std::atomic<std::size_t> checks{0}, probes{0};
        std::vector<std::thread> clients;
        // Photos on connections that stay open, and probes on new connections, one after the other.
        for (int n = 0; n < 2; ++n) {
            // Connected here, before the signal: a thread that starts late would find the acceptor closed.
            clients.emplace_back([&, connection = std::make_unique<test::RawConnection>(server.Port())] {
                const std::string request =
                    "POST /v1/check HTTP/1.1\r\nHost: x\r\nContent-Type: image/jpeg\r\n"
                    "Content-Length: "
                    + std::to_string(photo.size()) + "\r\n\r\n" + photo;
                while (!stop && connection->Send(request)) {
                    const std::string answer = connection->ReadOne(10s);
                    if (answer.empty())
                        break;
                    ++checks;
                }
            });
            clients.emplace_back([&] {
                // A refused connection (an empty reply) means the acceptor is closed for good.
                while (!stop) {
                    const auto reply = test::Get(server.Port(), "/healthz");
                    if (reply.body() != "ok\n")
                        break;
                    ++probes;
                }
            });
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100 + 10 * (run % 10)));
        server.Signal(SIGTERM);
        const int status = server.WaitForExit(20);
        stop = true;
        for (auto& client : clients)
            client.join();
        EXPECT_EQ(status, 0);
        const std::string log = server.Log();
        EXPECT_EQ(LoggedAnswers(log, "/v1/check"), checks.load()) << log;
        EXPECT_EQ(LoggedAnswers(log, "/healthz"), probes.load()) << log;
        EXPECT_EQ(log.find("\"closed\""), std::string::npos) << log;
        if (HasFailure())
            break;
    }
}

} // namespace
} // namespace pravik
