#pragma once

#include <optional>
#include <string_view>

namespace pravik {

// One file of the candidates' page, as the program serves it.
struct PageFile {
    std::string_view name; // among the embedded files
    std::string_view contentType;
    bool compilesWasm = false; // the worker that runs the module, which its policy must allow
};

// The page file served at `path` (a target's path, without its query): "/" is index.html, any
// other is an embedded file by its name, of a type the page uses.
std::optional<PageFile> PageFileAt(std::string_view path);

} // namespace pravik
