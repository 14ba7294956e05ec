/*
 * Decides from the target's facts whether an export may go there.
 */
#include "files/ExportTarget.h"

#include "files/NativeFile.h"

#include <cerrno>

namespace pravik {

int TargetRefusal(const std::filesystem::path& target, const RegularFileRead& working)
{
    const TargetFacts facts = DescribeTarget(target);
    // A target that does not exist yet is fine.
    if (facts.error != 0)
        return facts.error == ENOENT ? 0 : facts.error == ENAMETOOLONG ? ENAMETOOLONG : EACCES;
    // An unknown identity is refused too, since it could be the working file.
    return facts.writable && facts.identity && *facts.identity != working.identity ? 0 : EACCES;
}

} // namespace pravik
