/*
 * Translates the status of one length-limited file read into a photo result: a failure carries a
 * verdict and no bytes, a success the bytes and no verdict.
 */
#include "check/PhotoFile.h"

#include "files/RegularFileRead.h"

namespace pravik {

PhotoFile ReadPhotoFile(const std::filesystem::path& path, std::size_t maxLength)
{
    RegularFileRead file = ReadRegularFile(path, maxLength);
    switch (file.status) {
    case FileReadStatus::OpenFailed: return {Verdict::Open, false, 0, {}};
    // Shares the Open verdict; only the flag differs.
    case FileReadStatus::InUse: return {Verdict::Open, true, 0, {}};
    case FileReadStatus::TooLong: return {Verdict::Size, false, file.length, {}};
    case FileReadStatus::ReadFailed: return {Verdict::Read, false, file.length, {}};
    case FileReadStatus::Read: break;
    }
    return {std::nullopt, false, file.length, std::move(file.bytes)};
}

} // namespace pravik
