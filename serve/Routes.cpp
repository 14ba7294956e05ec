#include "serve/Routes.h"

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

} // namespace

Route RouteOf(std::string_view target)
{
    const std::string_view path = target.substr(0, target.find('?'));
    for (const auto& [name, route] : kRoutes)
        if (path == name)
            return route;
    return Route::Unknown;
}

bool TakesPost(Route route)
{
    return route == Route::Check || route == Route::Export || route == Route::Explain;
}

std::string RouteName(Route route)
{
    for (const auto& [name, known] : kRoutes)
        if (known == route)
            return std::string(name);
    return "other";
}

} // namespace pravik
