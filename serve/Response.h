#pragma once

#include "serve/Answer.h"
#include "serve/Routes.h"
#include "serve/ServeOptions.h"

#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

namespace pravik {

using Response = boost::beast::http::response<boost::beast::http::string_body>;

// What of the request shapes its answer.
struct RequestFacts {
    unsigned version = 11;
    bool head = false; // answered without a body, whatever the answer
    Route route = Route::Unknown;
    std::string origin;
};

Response BuildResponse(Answer answer, const RequestFacts& request, const ServeOptions& options,
                       bool keepAlive);

} // namespace pravik
