// The program's options: listen addresses, bad values, an address already taken.
#include "serve/CrossOrigin.h"
#include "serve/ListenAddress.h"
#include "tests/serve/ServeProcess.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

namespace pravik {
namespace {

// An IPv6 host needs its brackets: "::1:8080" is itself a valid IPv6 address, so its port could
// not be told apart. Names are refused, and ports run from 0 to 65535.
TEST(ListenAddressTest, TakesAnAddressAndAPortAndNothingElse)
{
    struct Case {
        const char* text;
        std::optional<std::pair<const char*, unsigned short>> parsed;
    };
    const Case cases[] = {
        {"127.0.0.1:8080", {{"127.0.0.1", 8080}}},
        {"0.0.0.0:0", {{"0.0.0.0", 0}}},
        {"[::]:8080", {{"::", 8080}}},
        {"[::1]:65535", {{"::1", 65535}}},
        {"::1:8080", std::nullopt},
        {"127.0.0.1:65536", std::nullopt},
        {"127.0.0.1:", std::nullopt},
        {"127.0.0.1:80x", std::nullopt},
        {"localhost:8080", std::nullopt},
        {"8080", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto parsed = ParseListenAddress(c.text);
        // Stops the test on a mismatch, so that below both optionals are known to hold a value.
        ASSERT_EQ(parsed.has_value(), c.parsed.has_value()) << c.text;
        if (parsed) {
            EXPECT_EQ(parsed->host, c.parsed->first) << c.text;
            EXPECT_EQ(parsed->port, c.parsed->second) << c.text;
        }
    }
}

TEST(OriginTest, IsWhatABrowserSendsInOrigin)
{
    for (const char* origin : {"https://site.example", "http://localhost:8080", "https://[::1]:8443",
                               "http://127.0.0.1:3000", "https://a-b.example"})
        EXPECT_TRUE(IsOrigin(origin)) << origin;
    for (const char* other :
         {"https://site.example/", "site.example", "https://*.example", "null", "https://Site.example",
          "https://site.example:443", "http://site.example:80", "https://site.example:", "https://:8080",
          "ftp://site.example", "https://site.example/path", "https://user@site.example", "https://[::1",
          "https://site.example:99999", ""})
        EXPECT_FALSE(IsOrigin(other)) << other;
}

// Runs the program to its end and gives its exit status, or -1 when it did not exit by itself.
// Arguments that let the server start would block here.
int ServeStatus(const std::string& arguments)
{
    const std::string command =
        std::string("'") + PRAVIK_SERVE_PROGRAM + "' " + arguments + " >/dev/null 2>&1 </dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ServeCommandTest, BadOptionsAreUsageErrorsAndATakenAddressFails)
{
    // Each value lies just outside its range or form: 41943041 is one byte more than 40 MiB (40 *
    // 1048576 = 41943040).
    for (const char* bad :
         {"--listen nowhere", "--listen 127.0.0.1:99999", "--workers 0", "--queue -1", "--marked maybe",
          "--body-timeout 0", "--no-such-option", "stray", "--admin-listen nowhere",
          "--max-client-connections 0", "--max-prepare-body 41943041", "--allow-origin https://site.example/",
          "--allow-origin null"})
        EXPECT_EQ(ServeStatus(bad), 2) << bad;
    EXPECT_EQ(ServeStatus("--help"), 0);

    // This server holds its port until the test ends. Status 1 tells a failure to listen from a
    // usage error, which is 2.
    test::ServeProcess server;
    EXPECT_EQ(ServeStatus("--listen 127.0.0.1:" + std::to_string(server.Port())), 1);
}

} // namespace
} // namespace pravik
