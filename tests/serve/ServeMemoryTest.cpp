// The memory the service may take within its caps, as it reckons it, against the limit that the
// Deployment sets and the sum that the README states.
#include "tests/serve/ServeProcess.h"
#include "tests/serve/TestClient.h"

#include <gtest/gtest.h>

#include <regex>

namespace pravik {
namespace {

// The first group of the first match. Without a match it records a failure and returns an empty
// string, which std::stoi would then throw on.
std::string Field(const std::string& text, const std::string& pattern)
{
    std::smatch match;
    EXPECT_TRUE(std::regex_search(text, match, std::regex(pattern))) << pattern;
    return match.size() > 1 ? match[1].str() : std::string();
}

// The Deployment's arguments as the container gets them, on free loopback ports.
std::vector<std::string> DeploymentArguments(const std::string& deployment, const std::string& cpus)
{
    // The class also matches line breaks, so the list may be spread over several lines.
    const std::string list = Field(deployment, R"re(args:\s*\[([^\]]*)\])re");
    std::vector<std::string> arguments;
    const std::regex quoted(R"re("([^"]*)")re");
    for (auto word = std::sregex_iterator(list.begin(), list.end(), quoted); word != std::sregex_iterator();
         ++word)
        arguments.push_back((*word)[1].str());
    // Looks at each argument with the one after it; an empty list is left alone, as 0 + 1 < 0 is
    // false.
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == "--listen" || arguments[i] == "--admin-listen")
            arguments[i + 1] = "127.0.0.1:0";
        // Kubernetes fills in this variable in a container, but nothing does here. With cpus "2"
        // the argument becomes "2".
        if (arguments[i + 1] == "$(PRAVIK_WORKERS)")
            arguments[i + 1] = cpus;
    }
    return arguments;
}

TEST(ServeMemoryTest, TheWorstCaseOfTheDeploymentFitsItsLimitAndIsTheReadmesSum)
{
    const std::string deployment = test::ReadFile(PRAVIK_SOURCE_DIR "/deploy/kubernetes/deployment.yaml");
    // Starts at the limits so that a cpu or memory value further up is not taken for one. Without
    // a "limits:" the substr throws.
    const std::string limits = deployment.substr(deployment.find("limits:"));
    const std::string cpus = Field(limits, R"re(cpu:\s*"?(\d+)"?)re");
    const int limitMiB = std::stoi(Field(limits, R"re(memory:\s*(\d+)Mi)re"));

    test::ServeProcess server(DeploymentArguments(deployment, cpus));
    const std::string worst = Field(server.Log(), R"re("event":"memory","detail":"at most (\d+) MiB)re");
    ASSERT_FALSE(worst.empty()) << server.Log();
    // The service reckons its worst case from the Deployment's own arguments, so raising a cap
    // there without raising the memory limit fails here.
    EXPECT_LE(std::stoi(worst), limitMiB) << server.Log();

    const std::string readme = test::ReadFile(PRAVIK_SOURCE_DIR "/README.md");
    EXPECT_EQ(Field(readme, R"re(the service takes at most (\d+) MiB of its (\d+) Mi)re"), worst);
    // The phrase runs over a line break in the README, so rewrapping that paragraph breaks this
    // search.
    EXPECT_NE(readme.find("of its " + std::to_string(limitMiB) + " Mi\nlimit"), std::string::npos);
}

} // namespace
} // namespace pravik
