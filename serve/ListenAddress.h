#pragma once

#include <optional>
#include <string>

namespace pravik {

struct ListenAddress {
    std::string host;
    unsigned short port = 0;
};

// "ADDR:PORT", with an IPv6 address in brackets ("[::]:8080").
std::optional<ListenAddress> ParseListenAddress(const std::string& text);

} // namespace pravik
