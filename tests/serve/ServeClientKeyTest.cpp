// Whom the per-client caps count a connection against: an IPv6 client by its /64.
#include "serve/ClientKey.h"
#include "tests/serve/ServeProcess.h"
#include "tests/serve/TestClient.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace pravik {
namespace {

using namespace std::chrono_literals;

TEST(ClientKeyTest, IPv4ByAddressAndIPv6ByItsSlash64)
{
    const struct {
        const char* address;
        const char* key;
    } cases[] = {
        {"192.0.2.7", "192.0.2.7"},
        {"::ffff:192.0.2.7", "192.0.2.7"}, // an IPv4 client of a dual-stack socket
        {"2001:db8:1:2::1", "2001:db8:1:2::/64"},
        {"2001:db8:1:2:ffff:ffff:ffff:fffe", "2001:db8:1:2::/64"},
        {"2001:db8:1:3::1", "2001:db8:1:3::/64"},
        {"fe80::1:2:3:4", "fe80::/64"},
        {"::1", "::/64"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClientKey(boost::asio::ip::make_address(c.address)), c.key) << c.address;
}

bool Answers(test::RawConnection& connection)
{
    return connection.Send("GET /healthz HTTP/1.1\r\nHost: localhost\r\n\r\n")
           && connection.ReadOne(2s).starts_with("HTTP/1.1 200");
}

// Needs a loopback that carries 2001:db8:1:2::1-3/64 and 2001:db8:1:3::1/64: a network namespace
// of its own (in_network_namespace.sh).
TEST(ServeIPv6ClientsTest, AddressesOfOneSlash64ShareOneClientsCap)
{
    if (!std::getenv("PRAVIK_TEST_IPV6_NETWORK"))
        GTEST_SKIP() << "needs the addresses of in_network_namespace.sh";
    test::ServeProcess server({"--listen", "[::]:0", "--max-client-connections", "2"});
    const char* to = "2001:db8:1:2::1";
    test::RawConnection first(server.Port(), "2001:db8:1:2::2", to);
    test::RawConnection second(server.Port(), "2001:db8:1:2::3", to);
    ASSERT_TRUE(Answers(first) && Answers(second));
    test::RawConnection third(server.Port(), "2001:db8:1:2::1", to);
    EXPECT_TRUE(third.ClosedByPeer(2s)) << "a third address of the same /64";
    test::RawConnection otherNetwork(server.Port(), "2001:db8:1:3::1", to);
    EXPECT_TRUE(Answers(otherNetwork));
    // An IPv4 client of the same dual-stack socket is a client of its own.
    test::RawConnection v4(server.Port(), "127.0.0.2");
    EXPECT_TRUE(Answers(v4));
    EXPECT_TRUE(Answers(first));
}

} // namespace
} // namespace pravik
