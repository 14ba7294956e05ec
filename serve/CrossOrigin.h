#pragma once

#include "serve/Answer.h"
#include "serve/Routes.h"

#include <boost/beast/http/message.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pravik {

// The Access-Control-Allow-Origin for a request from `origin`: the origin itself when it is one
// of `allowed` (or "*" is), otherwise none.
std::optional<std::string> AllowedOrigin(const std::vector<std::string>& allowed, std::string_view origin);

// An origin as a browser sends it in Origin: "http" or "https", "://", a host in lower case (a name,
// an IPv4 address or an IPv6 one in brackets) and a port other than the scheme's own; nothing more.
bool IsOrigin(std::string_view text);

// An OPTIONS request that a browser sends before a cross-origin request it may not send unasked.
bool IsPreflight(const boost::beast::http::request_header<>& header);

// 204 with what the route allows, for an allowed origin; none for the others, which get the
// answer of an unknown method.
std::optional<Answer> Preflight(const std::vector<std::string>& allowed,
                                const boost::beast::http::request_header<>& header, Route route);

} // namespace pravik
