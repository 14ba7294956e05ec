// Under systemd (Type=notify) the service says when it is ready and when it stops.
#include "tests/serve/ServeProcess.h"
#include "tests/serve/TestClient.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace pravik {
namespace {

// The socket that systemd names in NOTIFY_SOCKET, as it opens it.
class NotifySocket {
public:
    explicit NotifySocket(const std::string& path) : m_fd(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        EXPECT_EQ(::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    }
    ~NotifySocket() { ::close(m_fd); }
    NotifySocket(const NotifySocket&) = delete;
    NotifySocket& operator=(const NotifySocket&) = delete;

    // The next message, or "" when none came within the time.
    std::string Receive(int milliseconds)
    {
        pollfd waiting{m_fd, POLLIN, 0};
        if (::poll(&waiting, 1, milliseconds) != 1)
            return {};
        char message[256];
        const ssize_t length = ::recv(m_fd, message, sizeof message, 0);
        return length > 0 ? std::string(message, static_cast<std::size_t>(length)) : std::string();
    }

private:
    int m_fd;
};

TEST(ServeNotifyTest, ReadyOnceEveryWorkerHasItsCascadeAndStoppingOnSigterm)
{
    test::TempDir dir;
    const std::string path = (dir / "notify").string();
    NotifySocket notify(path);
    ::setenv("NOTIFY_SOCKET", path.c_str(), 1);
    test::ServeProcess server({"--workers", "3"});
    ::unsetenv("NOTIFY_SOCKET");

    EXPECT_EQ(notify.Receive(10'000), "READY=1");
    EXPECT_EQ(test::Get(server.Port(), "/readyz").result_int(), 200);

    server.Signal(SIGTERM);
    EXPECT_EQ(notify.Receive(10'000), "STOPPING=1");
    EXPECT_EQ(server.WaitForExit(30), 0);
    EXPECT_EQ(notify.Receive(0), "") << "one message of each";
}

} // namespace
} // namespace pravik
