#include "serve/PageAnswer.h"

#include "serve/EmbeddedFiles.h"

namespace pravik {

namespace {

struct PageFile {
    const char* name;
    const char* contentType;
    bool partOfPage;
};

PageFile FileOf(Route route)
{
    switch (route) {
    case Route::Page: return {"index.html", "text/html; charset=utf-8", true};
    case Route::PageStyle: return {"page.css", "text/css; charset=utf-8", true};
    case Route::PageScript: return {"page.js", "text/javascript; charset=utf-8", true};
    case Route::OpenApi: return {"openapi.json", "application/json", false};
    default: return {"", "", true};
    }
}

} // namespace

Answer EmbeddedFileAnswer(Route route, bool pageOn)
{
    const PageFile file = FileOf(route);
    const auto bytes = EmbeddedFile(file.name);
    if (!bytes || (file.partOfPage && !pageOn))
        return ErrorAnswer(404, "no such path");
    return {.contentType = file.contentType, .body = std::string(*bytes)};
}

} // namespace pravik
