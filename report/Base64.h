#pragma once

#include <string>
#include <string_view>

namespace pravik {

// Standard base64 (RFC 4648, with padding) of the bytes of `bytes`.
std::string Base64(std::string_view bytes);

} // namespace pravik
