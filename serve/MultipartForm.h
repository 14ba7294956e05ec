#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace pravik {

struct FormFile {
    std::string bytes;
    std::optional<std::string> filename; // as the client gave it
};

// The file field `field` of a multipart/form-data body, or why there is none: a body that is not
// well-formed multipart, or one without that field.
std::variant<FormFile, std::string> FindFormFile(std::string_view contentType, std::string_view body,
                                                 std::string_view field);

// Once per process, before any form is parsed.
void InitialiseMultipartParser();

} // namespace pravik
