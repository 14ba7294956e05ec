#include "check/PhotoFile.h"

#include "files/RegularFileRead.h"

namespace pravik {

PhotoFile ReadPhotoFile(const std::filesystem::path& path, std::size_t maxLength)
{
    RegularFileRead file = ReadRegularFile(path, maxLength);
    switch (file.status) {
    case FileReadStatus::OpenFailed: return {Verdict::Open, 0, {}};
    case FileReadStatus::TooLong: return {Verdict::Size, file.length, {}};
    case FileReadStatus::ReadFailed: return {Verdict::Read, file.length, {}};
    case FileReadStatus::Read: break;
    }
    return {std::nullopt, file.length, std::move(file.bytes)};
}

} // namespace pravik
