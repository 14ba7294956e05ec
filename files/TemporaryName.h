#pragma once

#include <array>
#include <string>

namespace pravik {

using TemporaryNameRandom = std::array<unsigned char, 12>;

// A short name of its own, so that a target of the longest name the folder allows can still be
// written, and one no photo search picks up.
inline std::string TemporaryNameFrom(const TemporaryNameRandom& random)
{
    constexpr std::string_view kDigits = "0123456789abcdefghijklmnopqrstuv";
    std::string name = ".pravik-";
    for (unsigned char byte : random)
        name += kDigits[byte % kDigits.size()];
    return name + ".tmp";
}

// A temporary name from the system's random numbers.
std::string RandomTemporaryName();

} // namespace pravik
