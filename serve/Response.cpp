/*
 * Assembles the HTTP response from an answer, the facts of its request and the options: fixed
 * headers first, then those that depend on status, route and origin, then the answer's own, and
 * the body last.
 */
#include "serve/Response.h"

#include "serve/CrossOrigin.h"
#include "serve/PageAnswer.h"

namespace pravik {

namespace http = boost::beast::http;

Response BuildResponse(Answer answer, const RequestFacts& request, const ServeOptions& options,
                       bool keepAlive)
{
    Response response(static_cast<http::status>(answer.status), request.version);
    response.set(http::field::server, "pravik-serve");
    if (!answer.contentType.empty())
        response.set(http::field::content_type, answer.contentType);
    response.set(http::field::cache_control, "no-store");
    response.set("Content-Security-Policy", kContentSecurityPolicy);
    response.set("X-Content-Type-Options", "nosniff");
    if (answer.verdict)
        response.set("Pravik-Verdict", *answer.verdict);
    if (answer.status == 503 && TakesPhoto(request.route))
        response.set(http::field::retry_after, "1");
    if (answer.status == 405)
        response.set(http::field::allow, TakesPost(request.route) ? "POST" : "GET, HEAD");
    if (!options.allowOrigins.empty())
        response.set(http::field::vary, "Origin");
    if (auto origin = AllowedOrigin(options.allowOrigins, request.origin)) {
        response.set(http::field::access_control_allow_origin, *origin);
        response.set(http::field::access_control_expose_headers, "Pravik-Verdict");
    }
    // set replaces a field of the same name, so the answer's own headers win over those above.
    for (const auto& [name, value] : answer.headers)
        response.set(name, value);
    response.keep_alive(keepAlive);
    // These statuses carry no body, so they leave before a Content-Length is set.
    if (answer.status == 204 || answer.status == 304)
        return response;
    // Taken before the body is moved out below, which would leave its size unspecified.
    response.content_length(answer.body.size());
    // A HEAD answer says the length that GET would send, and sends nothing.
    if (!request.head)
        response.body() = std::move(answer.body);
    return response;
}

} // namespace pravik
