/*
 * Answers true without condition: numbers may be converted in parallel here.
 */
#include "files/NumberConversion.h"

namespace pravik {

bool ConvertsNumbersInParallel()
{
    return true;
}

} // namespace pravik
