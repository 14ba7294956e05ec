#include "files/HmacSha256.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <limits>
#include <stdexcept>

namespace pravik {

std::array<unsigned char, kHmacSha256Bytes> HmacSha256(std::span<const unsigned char> key,
                                                       std::span<const unsigned char> message)
{
    std::array<unsigned char, kHmacSha256Bytes> mac{};
    unsigned length = 0;
    // An empty span may have no data pointer, which the library would take for a failure.
    static constexpr unsigned char kNothing = 0;
    if (key.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())
        || !HMAC(EVP_sha256(), key.empty() ? &kNothing : key.data(), static_cast<int>(key.size()),
                 message.empty() ? &kNothing : message.data(), message.size(), mac.data(), &length)
        || length != mac.size())
        throw std::runtime_error("HMAC-SHA-256 failed");
    return mac;
}

} // namespace pravik
