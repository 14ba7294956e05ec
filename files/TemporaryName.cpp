#include "files/TemporaryName.h"

#include "files/NativeFile.h"

namespace pravik {

std::string RandomTemporaryName()
{
    // Zeros where the system gave nothing; the exclusive create that follows still refuses a name
    // that is taken.
    TemporaryNameRandom random{};
    FillRandom(random);
    return TemporaryNameFrom(random);
}

} // namespace pravik
