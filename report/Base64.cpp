/*
 * Encodes bytes as base64 by packing three at a time into a 24-bit group and cutting that into
 * four 6-bit indexes.
 */
#include "report/Base64.h"

#include <cstdint>

namespace pravik {

std::string Base64(std::string_view bytes)
{
    constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t count = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 3; ++k)
            group = group << 8 | (k < count ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        // `count` bytes fill `count` + 1 characters: the lone byte 0x4D gives the group 0x4D0000,
        // indexes 19 and 16, hence "TQ==".
        for (std::size_t k = 0; k < 4; ++k)
            text += k <= count ? kAlphabet[group >> (18 - 6 * k) & 0x3F] : '=';
    }
    return text;
}

} // namespace pravik
