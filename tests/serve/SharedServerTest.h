#pragma once

#include "tests/serve/ServeProcess.h"
#include "tests/serve/TestClient.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace pravik::test {

// A suite that shares one server, started before its first test and stopped after its last, and a
// photograph that passes.
class SharedServerTest : public ::testing::Test {
protected:
    static void StartServer(const std::vector<std::string>& arguments)
    {
        s_server = std::make_unique<ServeProcess>(arguments);
        s_photo = ReadFile(TestPhotograph("id_white_01.jpg").string());
    }
    static void TearDownTestSuite() { s_server.reset(); }
    static unsigned short Port() { return s_server->Port(); }

    static inline std::unique_ptr<ServeProcess> s_server;
    static inline std::string s_photo;
};

} // namespace pravik::test
