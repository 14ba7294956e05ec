#include "serve/CrossOrigin.h"

#include <algorithm>

namespace pravik {

namespace http = boost::beast::http;

std::optional<std::string> AllowedOrigin(const std::vector<std::string>& allowed, std::string_view origin)
{
    if (origin.empty())
        return std::nullopt;
    if (std::find(allowed.begin(), allowed.end(), "*") != allowed.end())
        return "*";
    if (std::find(allowed.begin(), allowed.end(), origin) != allowed.end())
        return std::string(origin);
    return std::nullopt;
}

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
    return Answer{.status = 204,
                  .contentType = "",
                  .headers = {
                      {"Access-Control-Allow-Methods", TakesPost(route) ? "POST" : "GET, HEAD"},
                      {"Access-Control-Allow-Headers", "Content-Type"},
                      {"Access-Control-Max-Age", "600"},
                  }};
}

} // namespace pravik
