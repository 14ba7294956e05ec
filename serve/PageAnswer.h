#pragma once

#include "serve/Answer.h"
#include "serve/Routes.h"

#include <string_view>

namespace pravik {

// One of the files built into the program: a file of the page at `path`, or the API's
// description. The page's files are 404 when `pageOn` is false; the description never is. With
// `signsExports` (a site's mark key), the page checks in the service, where the key is, so that
// the photos it hands out carry the site's tag.
Answer EmbeddedFileAnswer(Route route, std::string_view path, bool pageOn, bool signsExports = false);

// Security headers for every answer: the page may load only what its own origin serves.
inline constexpr const char* kContentSecurityPolicy =
    "default-src 'self'; img-src 'self' blob:; object-src 'none'; base-uri 'none'; "
    "form-action 'self'; frame-ancestors 'self'; require-trusted-types-for 'script'; trusted-types pravik";

// The worker's own policy (a worker takes the one its script comes with): the same origin, and
// WebAssembly compiled from what that origin serves.
inline constexpr const char* kWorkerContentSecurityPolicy =
    "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; object-src 'none'; base-uri 'none'";

} // namespace pravik
