#include "serve/Routes.h"

#include <boost/beast/core/string.hpp>

#include <array>
#include <utility>

namespace pravik {

namespace {

constexpr std::array<std::pair<std::string_view, Route>, 10> kRoutes = {{
    {"/v1/check", Route::Check},
    {"/v1/export", Route::Export},
    {"/v1/explain", Route::Explain},
    {"/healthz", Route::Healthz},
    {"/readyz", Route::Readyz},
    {"/metrics", Route::Metrics},
    {"/", Route::Page},
    {"/page.css", Route::PageStyle},
    {"/page.js", Route::PageScript},
    {"/openapi.json", Route::OpenApi},
}};

// The path of an absolute-form target: what follows its authority.
std::string_view OriginForm(std::string_view target)
{
    for (std::string_view scheme : {"http://", "https://"}) {
        if (target.size() >= scheme.size()
            && boost::beast::iequals(target.substr(0, scheme.size()), scheme)) {
            const auto path = target.find('/', scheme.size());
            return path == std::string_view::npos ? std::string_view("/") : target.substr(path);
        }
    }
    return target;
}

} // namespace

Route RouteOf(std::string_view target)
{
    const std::string_view origin = OriginForm(target);
    const std::string_view path = origin.substr(0, origin.find('?'));
    for (const auto& [name, route] : kRoutes)
        if (path == name)
            return route;
    return Route::Unknown;
}

bool TakesPhoto(Route route)
{
    return route == Route::Check || route == Route::Export || route == Route::Explain;
}

bool AsksToPrepare(std::string_view target)
{
    const auto question = target.find('?');
    if (question == std::string_view::npos)
        return false;
    std::string_view query = target.substr(question + 1);
    while (!query.empty()) {
        const auto amp = query.find('&');
        if (query.substr(0, amp) == "prepare=1")
            return true;
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    }
    return false;
}

bool TakesPost(Route route)
{
    return TakesPhoto(route);
}

bool AnswerNeedsWorker(Route route)
{
    return route == Route::Explain;
}

bool IsAdminRoute(Route route)
{
    return route == Route::Healthz || route == Route::Readyz || route == Route::Metrics;
}

std::string RouteName(Route route)
{
    for (const auto& [name, known] : kRoutes)
        if (known == route)
            return std::string(name);
    return "other";
}

} // namespace pravik
