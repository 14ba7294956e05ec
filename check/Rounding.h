#pragma once

#include <cmath>

namespace pravik {

// Nearest integer, halves to even (95.5 -> 96, 96.5 -> 96): the photo sizes depend on it.
inline int RoundHalfEven(double value)
{
    return static_cast<int>(std::nearbyint(value));
}

} // namespace pravik
