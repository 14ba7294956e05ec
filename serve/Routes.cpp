/*
 * Maps request targets to routes, reads the options in their query strings and answers questions
 * about a route. A target is first reduced to its path, which is compared with a fixed table and
 * then with the page's files. The query readers share one walk over the parameters and compare
 * text as sent; only the list of answer parts has an escape undone.
 */
#include "serve/Routes.h"

#include "serve/PageFiles.h"

#include <boost/beast/core/string.hpp>

#include <array>
#include <utility>

namespace pravik {

namespace {

// Read in both directions: RouteOf finds the route by exact path, RouteName the path by route.
constexpr std::array<std::pair<std::string_view, Route>, 8> kRoutes = {{
    {"/v1/check", Route::Check},
    {"/v1/export", Route::Export},
    {"/v1/explain", Route::Explain},
    {"/v1/rules", Route::Rules},
    {"/healthz", Route::Healthz},
    {"/readyz", Route::Readyz},
    {"/metrics", Route::Metrics},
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

// Calls `visit` with each "name=value" of the target's query.
template <class Visit>
void ForEachParameter(std::string_view target, Visit visit)
{
    const auto question = target.find('?');
    if (question == std::string_view::npos)
        return;
    std::string_view query = target.substr(question + 1);
    while (!query.empty()) {
        const auto amp = query.find('&');
        // Without a further "&", amp is npos and substr takes the whole rest. "a&&b" visits "a",
        // an empty parameter and "b".
        visit(query.substr(0, amp));
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    }
}

} // namespace

std::string_view PathOf(std::string_view target)
{
    const std::string_view origin = OriginForm(target);
    return origin.substr(0, origin.find('?'));
}

Route RouteOf(std::string_view target)
{
    const std::string_view path = PathOf(target);
    for (const auto& [name, route] : kRoutes)
        if (path == name)
            return route;
    return PageFileAt(path) ? Route::PageFile : Route::Unknown;
}

bool TakesPhoto(Route route)
{
    return route == Route::Check || route == Route::Export || route == Route::Explain;
}

bool AsksToPrepare(std::string_view target)
{
    // Only the exact parameter counts: "prepare=10" and an escaped spelling do not, while a repeat
    // changes nothing.
    bool asked = false;
    ForEachParameter(target, [&](std::string_view parameter) { asked = asked || parameter == "prepare=1"; });
    return asked;
}

namespace {

bool AsksFor(std::string_view target, std::string_view parameter)
{
    bool asked = false;
    ForEachParameter(target, [&](std::string_view p) { asked = asked || p == parameter; });
    return asked;
}

} // namespace

bool AsksToFrame(std::string_view target)
{
    return AsksFor(target, "frame=1");
}

bool AsksToWhiten(std::string_view target)
{
    return AsksFor(target, "whiten=1");
}

std::optional<AnswerParts> PartsAsked(std::string_view target)
{
    constexpr std::string_view kWith = "with=";
    AnswerParts parts;
    bool known = true;
    // Several "with=" parameters add up. An empty one, or a trailing comma as in "export,", yields
    // an empty part, which is unknown and makes the whole result nullopt; with none at all, the
    // parts stay false.
    ForEachParameter(target, [&](std::string_view parameter) {
        if (parameter.substr(0, kWith.size()) != kWith)
            return;
        // URLSearchParams escapes the comma.
        std::string list;
        for (std::string_view rest = parameter.substr(kWith.size()); !rest.empty(); rest.remove_prefix(1)) {
            const bool escaped = boost::beast::iequals(rest.substr(0, 3), "%2C");
            list += escaped ? ',' : rest.front();
            // An escape is three characters: two go here, the third in the loop's own step.
            if (escaped)
                rest.remove_prefix(2);
        }
        std::size_t from = 0;
        while (known) {
            const auto comma = list.find(',', from);
            // Without a comma, the count npos - from is still huge, and substr cuts it to the end
            // of the list.
            const std::string_view part = std::string_view(list).substr(from, comma - from);
            if (part == "export")
                parts.exportBytes = true;
            else if (part == "explanation")
                parts.explanation = true;
            else if (part == "mended")
                parts.mended = true;
            else
                known = false;
            if (comma == std::string::npos)
                break;
            from = comma + 1;
        }
    });
    if (!known)
        return std::nullopt;
    return parts;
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
    if (route == Route::PageFile)
        return "page";
    for (const auto& [name, known] : kRoutes)
        if (known == route)
            return std::string(name);
    return "other";
}

} // namespace pravik
