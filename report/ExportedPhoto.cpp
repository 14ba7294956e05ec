/*
 * Joins photo, tag and pass mark into one buffer, reserved at its full size.
 */
#include "report/ExportedPhoto.h"

#include "files/ExportLayout.h"

namespace pravik {

std::vector<unsigned char> ExportedPhotoBytes(std::span<const unsigned char> jpeg,
                                              std::span<const unsigned char> markTag)
{
    std::vector<unsigned char> bytes;
    bytes.reserve(jpeg.size() + markTag.size() + PASS_MARK.size());
    bytes.insert(bytes.end(), jpeg.begin(), jpeg.end());
    // An empty tag adds nothing, so the mark then follows the JPEG directly.
    bytes.insert(bytes.end(), markTag.begin(), markTag.end());
    bytes.insert(bytes.end(), PASS_MARK.begin(), PASS_MARK.end());
    return bytes;
}

} // namespace pravik
