#include "files/windows/RandomName.h"

#include "files/TemporaryName.h"

#include <windows.h>

#include <bcrypt.h>

namespace pravik {

std::string RandomTemporaryName()
{
    TemporaryNameRandom random{};
    // A failure leaves zeros; the exclusive create that follows still refuses a name that is taken.
    ::BCryptGenRandom(nullptr, random.data(), static_cast<ULONG>(random.size()),
                      BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    return TemporaryNameFrom(random);
}

} // namespace pravik
