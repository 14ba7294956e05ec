/*
 * Maps a URL path to an embedded file by its exact name, and to a content type by its extension.
 * Both lookups must succeed, so a file of a new type also needs a row in kTypes.
 */
#include "serve/PageFiles.h"

#include "serve/EmbeddedFiles.h"

#include <array>
#include <utility>

namespace pravik {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kTypes = {{
    {".html", "text/html; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".mjs", "text/javascript; charset=utf-8"},
    {".svg", "image/svg+xml"},
    {".json", "application/json"},
    {".wasm", "application/wasm"},
}};

std::optional<std::string_view> TypeOf(std::string_view name)
{
    // The name must be longer than the extension, so a bare ".js" has no type; case counts, so
    // "a.JS" has none either.
    for (const auto& [extension, type] : kTypes)
        if (name.size() > extension.size() && name.substr(name.size() - extension.size()) == extension)
            return type;
    return std::nullopt;
}

} // namespace

std::optional<PageFile> PageFileAt(std::string_view path)
{
    if (path.empty() || path.front() != '/')
        return std::nullopt;
    const std::string_view name = path == "/" ? std::string_view("index.html") : path.substr(1);
    // The API's description is served on its own route, with the page or without it.
    if (name == "openapi.json" || !EmbeddedFile(name))
        return std::nullopt;
    const auto type = TypeOf(name);
    if (!type)
        return std::nullopt;
    // Except for "/", the name is a view into path, so the result must not outlive the caller's
    // string.
    return PageFile{name, *type, name == "worker.js"};
}

} // namespace pravik
