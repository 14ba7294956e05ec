#include "files/OutputFile.h"

#include "files/windows/ExtendedPath.h"
#include "files/windows/WindowsError.h"

namespace pravik {

namespace {

// A console, a pipe or NUL in the file's place.
WriteOutcome WriteInPlace(HANDLE device, std::span<const unsigned char> bytes)
{
    FileHandle file(device);
    int error = WriteAll(file.get(), bytes.data(), bytes.size());
    if (!file.Close() && error == 0)
        error = LastErrno();
    return {error == 0, error};
}

} // namespace

WriteOutcome WriteOutputFile(const std::filesystem::path& target, std::span<const unsigned char> bytes)
{
    HANDLE existing =
        ::CreateFileW(ExtendedPath(target).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (existing != INVALID_HANDLE_VALUE && ::GetFileType(existing) != FILE_TYPE_DISK)
        return WriteInPlace(existing, bytes);
    if (existing != INVALID_HANDLE_VALUE)
        ::CloseHandle(existing);
    // Windows' symbolic links need rights a user seldom has; the file is taken as named.
    return WriteFileAtomically(target, {bytes});
}

} // namespace pravik
