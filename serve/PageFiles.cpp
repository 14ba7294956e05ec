#include "serve/PageFiles.h"

#include <array>

namespace pravik {

namespace {

constexpr std::string_view kScript = "text/javascript; charset=utf-8";

constexpr std::array<PageFile, 10> kPageFiles = {{
    {"/", "index.html", "text/html; charset=utf-8"},
    {"/page.css", "page.css", "text/css; charset=utf-8"},
    {"/page.js", "page.js", kScript},
    {"/service.js", "service.js", kScript},
    {"/device.js", "device.js", kScript},
    {"/rules.js", "rules.js", kScript},
    {"/trusted.js", "trusted.js", kScript},
    {"/worker.js", "worker.js", kScript, true},
    {"/offline.js", "offline.js", kScript},
    {"/favicon.svg", "favicon.svg", "image/svg+xml"},
}};

} // namespace

const PageFile* PageFileAt(std::string_view path)
{
    for (const PageFile& file : kPageFiles)
        if (file.path == path)
            return &file;
    return nullptr;
}

} // namespace pravik
