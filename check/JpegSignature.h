#pragma once

#include <span>

namespace pravik {

// The first three bytes of every JPEG.
inline bool HasJpegSignature(std::span<const unsigned char> bytes)
{
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

} // namespace pravik
