/*
 * Turns an embedded file into an HTTP answer: the API's description is handled first, and a page
 * file is found through PageFileAt and then EmbeddedFile. On the way, index.html can have its
 * check setting swapped, and a file that compiles WebAssembly gets its own policy header.
 */
#include "serve/PageAnswer.h"

#include "serve/EmbeddedFiles.h"
#include "serve/PageFiles.h"

namespace pravik {

namespace {

// Has to match the tag in index.html byte for byte: when it is not found there, the page goes out
// unchanged.
constexpr std::string_view kChecksOnDevice = R"(<meta name="pravik-check" content="device">)";
constexpr std::string_view kChecksInService = R"(<meta name="pravik-check" content="service">)";

} // namespace

Answer EmbeddedFileAnswer(Route route, std::string_view path, bool pageOn, bool signsExports)
{
    if (route == Route::OpenApi)
        return {.contentType = "application/json", .body = std::string(*EmbeddedFile("openapi.json"))};
    const auto file = PageFileAt(path);
    const auto bytes = file ? EmbeddedFile(file->name) : std::nullopt;
    if (!bytes || !pageOn)
        return ErrorAnswer(404, "no such path");
    Answer answer{.contentType = std::string(file->contentType), .body = std::string(*bytes)};
    if (signsExports && file->name == "index.html") {
        const auto at = answer.body.find(kChecksOnDevice);
        if (at != std::string::npos)
            answer.body.replace(at, kChecksOnDevice.size(), kChecksInService);
    }
    if (file->compilesWasm)
        answer.headers.emplace_back("Content-Security-Policy", kWorkerContentSecurityPolicy);
    return answer;
}

} // namespace pravik
