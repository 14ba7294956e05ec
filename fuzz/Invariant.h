#pragma once

#include <cstdio>
#include <cstdlib>

namespace pravik::fuzz {

// Ends the run when an invariant does not hold, saying which one: in fork mode the worker's log
// may be all that is left of the input.
inline void Require(bool holds, const char* invariant)
{
    if (holds)
        return;
    std::fprintf(stderr, "==pravik-fuzz== invariant failed: %s\n", invariant);
    std::fflush(stderr);
    std::abort();
}

} // namespace pravik::fuzz
