#pragma once

#include <array>
#include <span>

namespace pravik {

inline constexpr std::size_t kHmacSha256Bytes = 32;

// HMAC-SHA-256 (RFC 2104) of `message` under `key`, from the platform's own cryptography (libcrypto
// on POSIX, CNG on Windows). Throws std::runtime_error when the library fails.
std::array<unsigned char, kHmacSha256Bytes> HmacSha256(std::span<const unsigned char> key,
                                                       std::span<const unsigned char> message);

} // namespace pravik
