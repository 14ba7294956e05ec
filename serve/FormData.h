#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace pravik {

// More parts than any form of a sign-up page has; a body of thousands of empty parts is refused
// before it costs more than one pass over its bytes.
inline constexpr std::size_t kMaxFormParts = 32;

struct FormFile {
    std::string bytes;                   // exactly the part's content
    std::optional<std::string> filename; // the bytes the client sent, %22, %0D and %0A decoded
};

// The one field `field` of a multipart/form-data body (RFC 7578), or why there is none: a body that
// is not well-formed, one with too many parts, one without that field or with two of it.
std::variant<FormFile, std::string> FindFormFile(std::string_view contentType, std::string_view body,
                                                 std::string_view field);

} // namespace pravik
