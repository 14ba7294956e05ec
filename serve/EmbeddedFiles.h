#pragma once

#include <optional>
#include <string_view>

namespace pravik {

// The files built into the program: the page, its style and script, and the API's description.
std::optional<std::string_view> EmbeddedFile(std::string_view name);

} // namespace pravik
