#pragma once

#include <string>
#include <string_view>

namespace pravik {

enum class Route {
    Check,
    Export,
    Explain,
    Healthz,
    Readyz,
    Metrics,
    Page,
    PageStyle,
    PageScript,
    OpenApi,
    Unknown
};

// The route of a request target; the query string does not count.
Route RouteOf(std::string_view target);

// The one method each route answers: POST for the photos, GET for the rest.
bool TakesPost(Route route);

// Its path, or "other": names for the log and the metrics that a client cannot multiply.
std::string RouteName(Route route);

} // namespace pravik
