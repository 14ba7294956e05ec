/*
 * Names that differ only in case stay distinct here, and none is reserved.
 */
#include "cli/OutputNameRules.h"

namespace pravik {

std::string OutputNameKey(const std::string& name)
{
    return name;
}

bool NamesADevice(const std::string&)
{
    return false;
}

} // namespace pravik
