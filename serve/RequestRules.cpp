#include "serve/RequestRules.h"

#include "check/PhotoRules.h"
#include "serve/CrossOrigin.h"
#include "serve/PhotoUpload.h"

#include <boost/beast/core/string.hpp>

#include <algorithm>
#include <cctype>
#include <vector>

namespace pravik {

namespace http = boost::beast::http;
using boost::beast::iequals;

namespace {

HeaderDecision Refuse(int status, const std::string& error, bool close = false)
{
    HeaderDecision decision;
    decision.answer = ErrorAnswer(status, error);
    decision.close = close;
    return decision;
}

// The transfer codings of every Transfer-Encoding field, in order.
std::vector<std::string_view> TransferCodings(const RequestHeader& header)
{
    std::vector<std::string_view> codings;
    const auto fields = header.equal_range(http::field::transfer_encoding);
    for (auto field = fields.first; field != fields.second; ++field) {
        std::string_view list = field->value();
        while (!list.empty()) {
            const auto comma = list.find(',');
            std::string_view coding = list.substr(0, std::min(comma, list.find(';')));
            list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
            while (!coding.empty() && (coding.front() == ' ' || coding.front() == '\t'))
                coding.remove_prefix(1);
            while (!coding.empty() && (coding.back() == ' ' || coding.back() == '\t'))
                coding.remove_suffix(1);
            if (!coding.empty())
                codings.push_back(coding);
        }
    }
    return codings;
}

// RFC 9112 §6: a body framed other than by one final chunked coding (or a length) cannot be
// delimited safely, so the connection ends with the answer.
std::optional<HeaderDecision> JudgeFraming(const FramedHeader& request)
{
    const RequestHeader& header = request.header;
    if (header.count(http::field::transfer_encoding) == 0)
        return std::nullopt;
    if (header.version() < 11)
        return Refuse(400, "Transfer-Encoding in an HTTP/1.0 request", true);
    if (header.count(http::field::content_length) != 0)
        return Refuse(400, "both Transfer-Encoding and Content-Length", true);
    const auto codings = TransferCodings(header);
    if (codings.empty() || !iequals(codings.back(), "chunked"))
        return Refuse(400, "the final transfer coding is not chunked", true);
    for (std::size_t i = 0; i + 1 < codings.size(); ++i) {
        if (iequals(codings[i], "chunked"))
            return Refuse(400, "chunked applied more than once", true);
    }
    if (codings.size() > 1)
        return Refuse(501, "no transfer coding but chunked is supported", true);
    return std::nullopt;
}

// RFC 9110 §7.2: uri-host [ ":" port ], a name of RFC 3986's characters or an IP literal.
bool IsHostField(std::string_view value)
{
    const auto bracket = value.rfind(']');
    const auto colon = value.rfind(':');
    const bool hasPort =
        colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket);
    const std::string_view host = value.substr(0, hasPort ? colon : value.size());
    const std::string_view port = hasPort ? value.substr(colon + 1) : std::string_view();
    if (!std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    if (host.starts_with('[')) {
        return host.size() > 2 && host.back() == ']'
               && std::all_of(host.begin() + 1, host.end() - 1, [](char c) {
                      return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
                  });
    }
    constexpr std::string_view kSubDelims = "!$&'()*+,;=";
    return std::all_of(host.begin(), host.end(), [&](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_' || c == '~'
               || c == '%' || kSubDelims.find(c) != std::string_view::npos;
    });
}

bool MethodFits(Route route, http::verb method)
{
    if (TakesPost(route))
        return method == http::verb::post;
    return method == http::verb::get || method == http::verb::head;
}

HeaderDecision JudgePhotoBody(const FramedHeader& request, const ServeOptions& options)
{
    const UploadKind kind = UploadKindOf(request.header[http::field::content_type]);
    if (kind == UploadKind::Unsupported)
        return Refuse(415, UnsupportedUploadError());
    if (AsksToPrepare(request.header.target())) {
        // Its size is what preparing mends: the body is held whole, up to its own cap.
        if (request.contentLength && *request.contentLength > options.maxPrepareBody)
            return Refuse(413,
                          "the body is larger than " + std::to_string(options.maxPrepareBody) + " bytes");
        HeaderDecision decision;
        decision.prepare = true;
        decision.hold = options.maxPrepareBody;
        decision.limit = std::uint64_t{options.maxPrepareBody} + 1;
        return decision;
    }
    // A raw photo at the size rule fails it whatever its bytes; so does a form that cannot be held,
    // since a photo that large would fail it too. Either is answered from its length.
    const std::uint64_t limit = kind == UploadKind::Raw ? kPhotoFileSizeLimit : options.maxBody + 1;
    HeaderDecision decision;
    if (request.contentLength && *request.contentLength >= limit) {
        decision.sizeVerdict = *request.contentLength;
        return decision;
    }
    decision.hold = BytesToHold(kind, options.maxBody);
    decision.limit = limit;
    decision.limitIsSizeRule = true;
    return decision;
}

HeaderDecision JudgePhoto(Route route, const FramedHeader& request, const ServeOptions& options)
{
    const auto parts = PartsAsked(request.header.target());
    if (!parts)
        return Refuse(400, "with= takes export, explanation and mended");
    if (parts->Any() && route != Route::Check)
        return Refuse(400, "with= is for /v1/check");
    HeaderDecision decision = JudgePhotoBody(request, options);
    decision.parts = *parts;
    return decision;
}

} // namespace

HeaderDecision JudgeHeader(const FramedHeader& request, const ServeOptions& options, bool admin)
{
    const RequestHeader& header = request.header;
    // RFC 9112 §3.2: exactly one Host in HTTP/1.1, at most one before.
    const std::size_t hosts = header.count(http::field::host);
    if (hosts > 1 || (hosts == 0 && header.version() >= 11))
        return Refuse(400, hosts > 1 ? "more than one Host header" : "no Host header");
    if (!IsHostField(header[http::field::host]))
        return Refuse(400, "the Host header is not a host and port");
    if (header.target().size() > kMaxTargetLength)
        return Refuse(414,
                      "the request target is longer than " + std::to_string(kMaxTargetLength) + " bytes");
    if (auto framing = JudgeFraming(request))
        return *framing;

    const Route route = RouteOf(header.target());
    // With an admin address, health and metrics are its alone, out of the public's reach.
    const bool adminElsewhere = !admin && options.adminAddress && !options.adminRoutesOnListen;
    if (route == Route::Unknown || (admin && !IsAdminRoute(route)) || (adminElsewhere && IsAdminRoute(route)))
        return Refuse(404, "no such path");
    // A probe sends no body: one that does would hold a connection of the few there are.
    if (IsAdminRoute(route) && request.bodyPending)
        return Refuse(413, "health and metrics take no body", true);
    if (!admin && IsPreflight(header))
        if (auto answer = Preflight(options.allowOrigins, header, route)) {
            HeaderDecision decision;
            decision.answer = std::move(*answer);
            return decision;
        }
    if (!MethodFits(route, header.method()))
        return Refuse(405, TakesPost(route) ? "use POST" : "use GET");

    HeaderDecision decision;
    if (TakesPhoto(route))
        decision = JudgePhoto(route, request, options);
    else if (request.contentLength && *request.contentLength > options.maxBody)
        decision = Refuse(413, "the body is larger than " + std::to_string(options.maxBody) + " bytes");
    else
        decision.limit = std::uint64_t{options.maxBody} + 1;
    // RFC 9110 §10.1.1: an HTTP/1.0 client does not know the interim answer.
    decision.sendContinue = !decision.answer && !decision.sizeVerdict && request.bodyPending
                            && header.version() >= 11 && iequals(header[http::field::expect], "100-continue");
    return decision;
}

Answer SizeVerdict(Route route, std::uint64_t length, AnswerParts parts)
{
    return PhotoAnswer(route, IntakeFailure(Verdict::Size, length, kUnnamedUpload), std::nullopt, parts);
}

} // namespace pravik
