#include "files/NumberConversion.h"

namespace pravik {

// MinGW's strtod and its printf of floating-point numbers share one lock (gdtoa's).
bool ConvertsNumbersInParallel()
{
    return false;
}

} // namespace pravik
