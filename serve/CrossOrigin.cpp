#include "serve/CrossOrigin.h"

#include <algorithm>
#include <cctype>

namespace pravik {

namespace http = boost::beast::http;

namespace {

// An IPv4 address passes here too, being digits and dots.
bool IsHostName(std::string_view host)
{
    if (host.empty() || host.front() == '.' || host.front() == '-' || host.back() == '.')
        return false;
    return std::all_of(host.begin(), host.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
    });
}

bool IsBracketedAddress(std::string_view host)
{
    if (host.size() < 3 || host.front() != '[' || host.back() != ']')
        return false;
    const std::string_view address = host.substr(1, host.size() - 2);
    // The cast matters: isxdigit is undefined for a negative char.
    return std::all_of(address.begin(), address.end(), [](char c) {
        return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
    });
}

// A browser leaves the scheme's own port out.
bool IsPort(std::string_view port, std::string_view schemePort)
{
    // At most five digits reach stoul, so it can neither throw nor overflow; "70000" gets that far
    // and fails the upper bound. For https, "8443" passes and "443" does not.
    if (port.empty() || port.size() > 5 || port.front() == '0' || port == schemePort
        || !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    return std::stoul(std::string(port)) <= 65535;
}

} // namespace

std::optional<std::string> AllowedOrigin(const std::vector<std::string>& allowed, std::string_view origin)
{
    // A request without an Origin header arrives here as empty text and gets nothing, even when
    // "*" is allowed.
    if (origin.empty())
        return std::nullopt;
    // The wildcard is returned as "*", not as the caller's origin, and wins over an exact match.
    if (std::find(allowed.begin(), allowed.end(), "*") != allowed.end())
        return "*";
    if (std::find(allowed.begin(), allowed.end(), origin) != allowed.end())
        return std::string(origin);
    return std::nullopt;
}

bool IsOrigin(std::string_view text)
{
    const auto separator = text.find("://");
    if (separator == std::string_view::npos)
        return false;
    const std::string_view scheme = text.substr(0, separator);
    if (scheme != "http" && scheme != "https")
        return false;
    const std::string_view authority = text.substr(separator + 3);
    // The port follows the last colon, outside an IPv6 address's brackets.
    const auto bracket = authority.rfind(']');
    // In "[::1]:8080" the last colon is at 5, after the bracket at 4, so a port follows. In
    // "[::1]" it is at 2, inside the address.
    const auto colon = authority.rfind(':');
    const bool hasPort =
        colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket);
    const std::string_view host = authority.substr(0, hasPort ? colon : authority.size());
    if (!IsHostName(host) && !IsBracketedAddress(host))
        return false;
    // A path or trailing slash fails as part of the host or the port, and a colon with nothing
    // after it fails as an empty port.
    return !hasPort || IsPort(authority.substr(colon + 1), scheme == "https" ? "443" : "80");
}

// All three signs are needed; an OPTIONS request without them is an ordinary one.
bool IsPreflight(const http::request_header<>& header)
{
    return header.method() == http::verb::options && header.count(http::field::origin) != 0
           && header.count(http::field::access_control_request_method) != 0;
}

std::optional<Answer> Preflight(const std::vector<std::string>& allowed, const http::request_header<>& header,
                                Route route)
{
    if (!AllowedOrigin(allowed, header[http::field::origin]))
        return std::nullopt;
    // Access-Control-Allow-Origin is not among these headers, and a browser needs it as well to
    // accept the preflight. The browser may reuse the answer for 600 seconds.
    return Answer{.status = 204,
                  .contentType = "",
                  .headers = {
                      {"Access-Control-Allow-Methods", TakesPost(route) ? "POST" : "GET, HEAD"},
                      {"Access-Control-Allow-Headers", "Content-Type"},
                      {"Access-Control-Max-Age", "600"},
                  }};
}

} // namespace pravik
