#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>

namespace pravik {

// An exported photo is a complete JPEG followed by these 8 bytes. Readers compare all of them;
// changing the letters makes earlier exports unrecognisable.
inline constexpr std::array<unsigned char, 8> PASS_MARK = {' ', ' ', ' ', 'p', 'v', 'k', 'o', 'k'};

// A site with a key of its own puts a tag of this length between the JPEG and PASS_MARK: the mark
// stays the file's last bytes, where every reader looks, and JPEG readers stop before both.
inline constexpr std::size_t kMarkTagBytes = 32;

inline bool EndsWithPassMark(std::span<const unsigned char> bytes)
{
    if (bytes.size() < PASS_MARK.size())
        return false;
    auto trailer = bytes.last(PASS_MARK.size());
    return std::equal(trailer.begin(), trailer.end(), PASS_MARK.begin());
}

} // namespace pravik
