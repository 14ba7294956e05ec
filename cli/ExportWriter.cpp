/*
 * Writes the JPEG's bytes followed by PASS_MARK as one atomic write; replace decides whether an
 * existing target may be overwritten.
 */
#include "ExportWriter.h"

#include "ExportLayout.h"

namespace pravik {

WriteOutcome WriteExportedPhoto(const std::filesystem::path& target,
                                std::span<const unsigned char> jpeg, bool replace)
{
    return replace ? WriteFileAtomically(target, {jpeg, PASS_MARK})
                   : WriteNewFileAtomically(target, {jpeg, PASS_MARK});
}

} // namespace pravik
