/*
 * Reads a disk file into memory through a single open handle, so that the type, identity, size and
 * bytes all belong to one file even if its path is given to another meanwhile. The status tells
 * the outcomes apart, and bytes are kept only for a file read in full within the limit.
 */
#include "files/RegularFileRead.h"

#include "files/windows/ExtendedPath.h"
#include "files/windows/WindowsError.h"

namespace pravik {

RegularFileRead ReadRegularFile(const std::filesystem::path& path, std::size_t maxLength)
{
    RegularFileRead file;
    // Shared for every access, so that the read neither waits for nor blocks another program.
    FileHandle handle(::CreateFileW(ExtendedPath(path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle.valid() && ::GetLastError() == ERROR_SHARING_VIOLATION) {
        file.status = FileReadStatus::InUse;
        return file;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    // A failed open, a device, a pipe or a folder returns with the status that RegularFileRead
    // starts with.
    if (!handle.valid() || ::GetFileType(handle.get()) != FILE_TYPE_DISK
        || !::GetFileInformationByHandle(handle.get(), &info)
        || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return file;
    const std::uint64_t size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    file.identity = {info.dwVolumeSerialNumber,
                     (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
    if (size > maxLength) {
        file.status = FileReadStatus::TooLong;
        file.length = static_cast<std::size_t>(size);
        return file;
    }

    // One byte beyond the limit shows up a file that grew after its size was taken: with a limit
    // of 10, an 11th byte read means TooLong.
    file.bytes.resize(maxLength + 1);
    while (file.length < file.bytes.size()) {
        const std::size_t wanted = file.bytes.size() - file.length;
        DWORD got = 0;
        // ReadFile takes its count as a DWORD, so a larger request is split into pieces of 1 GiB.
        if (!::ReadFile(handle.get(), file.bytes.data() + file.length,
                        wanted > 0x40000000 ? 0x40000000 : static_cast<DWORD>(wanted), &got, nullptr)) {
            file.status = FileReadStatus::ReadFailed;
            file.bytes.clear();
            return file;
        }
        if (got == 0)
            break;
        file.length += got;
    }
    file.status = file.length > maxLength ? FileReadStatus::TooLong : FileReadStatus::Read;
    file.bytes.resize(file.status == FileReadStatus::Read ? file.length : 0);
    return file;
}

} // namespace pravik
