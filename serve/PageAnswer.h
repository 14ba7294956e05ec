#pragma once

#include "serve/Answer.h"
#include "serve/Routes.h"

namespace pravik {

// One of the files built into the program: the page, its style and script, or the API's
// description. The page's files are 404 when `pageOn` is false; the description never is.
Answer EmbeddedFileAnswer(Route route, bool pageOn);

// Security headers for every answer: the page may load only what its own origin serves.
inline constexpr const char* kContentSecurityPolicy =
    "default-src 'self'; img-src 'self' blob:; object-src 'none'; base-uri 'none'; "
    "form-action 'self'; frame-ancestors 'self'";

} // namespace pravik
