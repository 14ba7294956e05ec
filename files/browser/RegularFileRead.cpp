#include "files/RegularFileRead.h"

namespace pravik {

// The browser's module has no file system: a photo comes as bytes, never by its name.
RegularFileRead ReadRegularFile(const std::filesystem::path&, std::size_t, FileIdentityWanted)
{
    return {};
}

} // namespace pravik
