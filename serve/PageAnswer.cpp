#include "serve/PageAnswer.h"

#include "serve/EmbeddedFiles.h"
#include "serve/PageFiles.h"

namespace pravik {

Answer EmbeddedFileAnswer(Route route, std::string_view path, bool pageOn)
{
    if (route == Route::OpenApi)
        return {.contentType = "application/json", .body = std::string(*EmbeddedFile("openapi.json"))};
    const auto file = PageFileAt(path);
    const auto bytes = file ? EmbeddedFile(file->name) : std::nullopt;
    if (!bytes || !pageOn)
        return ErrorAnswer(404, "no such path");
    Answer answer{.contentType = std::string(file->contentType), .body = std::string(*bytes)};
    if (file->compilesWasm)
        answer.headers.emplace_back("Content-Security-Policy", kWorkerContentSecurityPolicy);
    return answer;
}

} // namespace pravik
