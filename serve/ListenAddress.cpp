/*
 * Splits a listen address at its last colon into a numeric IP address and a port, giving nullopt
 * unless both parts parse.
 */
#include "serve/ListenAddress.h"

#include <boost/asio/ip/address.hpp>

#include <charconv>

namespace pravik {

std::optional<ListenAddress> ParseListenAddress(const std::string& text)
{
    const auto colon = text.rfind(':');
    if (colon == std::string::npos)
        return std::nullopt;
    std::string host = text.substr(0, colon);
    // "[::]:8080" leaves "[::]" here, stored as "::"; the bare "::1:80" leaves "::1" and is
    // refused.
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    else if (host.find(':') != std::string::npos)
        return std::nullopt; // an IPv6 address needs its brackets
    boost::system::error_code error;
    boost::asio::ip::make_address(host, error);
    if (error)
        return std::nullopt;

    const std::string port = text.substr(colon + 1);
    unsigned value = 0;
    auto [end, parseError] = std::from_chars(port.data(), port.data() + port.size(), value);
    // from_chars stops at the first non-digit, so "80x" is caught by the end check; port 0 passes.
    if (port.empty() || parseError != std::errc() || end != port.data() + port.size() || value > 65535)
        return std::nullopt;
    return ListenAddress{host, static_cast<unsigned short>(value)};
}

} // namespace pravik
