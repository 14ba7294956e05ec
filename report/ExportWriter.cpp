/*
 * Builds the whole export in memory, then hands it over in one call, with `replace` choosing
 * between the overwriting write and the create-only one.
 */
#include "report/ExportWriter.h"

#include "report/ExportedPhoto.h"

namespace pravik {

WriteOutcome WriteExportedPhoto(const std::filesystem::path& target, std::span<const unsigned char> jpeg,
                                bool replace, std::span<const unsigned char> markTag)
{
    const std::vector<unsigned char> bytes = ExportedPhotoBytes(jpeg, markTag);
    return replace ? WriteFileAtomically(target, {bytes}) : WriteNewFileAtomically(target, {bytes});
}

} // namespace pravik
