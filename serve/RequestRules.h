#pragma once

#include "serve/Answer.h"
#include "serve/Routes.h"
#include "serve/ServeOptions.h"

#include <boost/beast/http/fields.hpp>
#include <boost/beast/http/message.hpp>

#include <cstdint>
#include <optional>

namespace pravik {

using RequestHeader = boost::beast::http::request_header<>;

// What the headers of a request decide before a byte of its body is read.
struct HeaderDecision {
    // Answered at once. A connection whose request still has a body to come is then closed, so
    // that no byte of that body is ever read as a request.
    std::optional<Answer> answer;
    // Or the size verdict for a photo of this length, which fails the size rule unread.
    std::optional<std::uint64_t> sizeVerdict;
    bool close = false; // the framing is in doubt: close after the answer whatever is left
    // Otherwise the body is read: this much of it held, and at `limit` bytes (or more) the request
    // is answered: with the size verdict where `limitIsSizeRule`, else 413.
    std::size_t hold = 0;
    std::uint64_t limit = 0;
    bool limitIsSizeRule = false;
    bool sendContinue = false; // the client waits for "100 Continue"
    bool prepare = false;      // the photo, held whole up to --max-prepare-body, is prepared first
    AnswerParts parts;         // what /v1/check adds to its JSON
};

struct FramedHeader {
    const RequestHeader& header;
    std::optional<std::uint64_t> contentLength;
    bool bodyPending = false; // the parser expects a body after the headers
};

// `admin`: the request came to the admin address, which serves health and metrics alone.
HeaderDecision JudgeHeader(const FramedHeader& request, const ServeOptions& options, bool admin);

// The size verdict for a photo that its length alone fails.
Answer SizeVerdict(Route route, std::uint64_t length, AnswerParts parts);

// The longest request target served; a longer one is 414.
inline constexpr std::size_t kMaxTargetLength = std::size_t{8} * 1024;

} // namespace pravik
