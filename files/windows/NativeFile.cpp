#include "files/NativeFile.h"

#include "files/windows/ExtendedPath.h"
#include "files/windows/WindowsError.h"

#include <windows.h>

#include <bcrypt.h>

#include <cerrno>

namespace pravik {

namespace {

HANDLE Handle(const NativeFile& file)
{
    return reinterpret_cast<HANDLE>(file.get());
}

NativeOpen Opened(HANDLE handle)
{
    if (handle == INVALID_HANDLE_VALUE)
        return {NativeFile(), LastErrno()};
    return {NativeFile(reinterpret_cast<std::intptr_t>(handle)), 0};
}

// ReadFile and WriteFile take a DWORD; a gigabyte a call keeps well inside it.
DWORD Chunk(std::size_t size)
{
    constexpr DWORD kLargest = 0x40000000;
    return size > kLargest ? kLargest : static_cast<DWORD>(size);
}

// The volume and file index, which two names of one file share (a hard link, another spelling).
std::optional<FileIdentity> IdentifyFile(const std::filesystem::path& path)
{
    NativeOpen opened = Opened(::CreateFileW(ExtendedPath(path).c_str(), 0,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!opened.file.valid() || !::GetFileInformationByHandle(Handle(opened.file), &info))
        return std::nullopt;
    return FileIdentity{info.dwVolumeSerialNumber,
                        (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

// NTFS, FAT and exFAT all end a name at 255 UTF-16 units; the errors for a longer one vary.
bool NameTooLong(const std::filesystem::path& path)
{
    constexpr std::size_t kLongestName = 255;
    for (const auto& part : path)
        if (part.native().size() > kLongestName)
            return true;
    return false;
}

} // namespace

int NativeFile::Close()
{
    if (!valid())
        return 0;
    HANDLE handle = reinterpret_cast<HANDLE>(m_value);
    m_value = kNone;
    return ::CloseHandle(handle) ? 0 : LastErrno();
}

NativeOpen OpenForReading(const std::filesystem::path& path)
{
    HANDLE handle = ::CreateFileW(ExtendedPath(path).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_SHARING_VIOLATION)
        return {NativeFile(), EBUSY};
    return Opened(handle);
}

std::optional<OpenFileFacts> DescribeOpenFile(const NativeFile& file)
{
    if (::GetFileType(Handle(file)) != FILE_TYPE_DISK)
        return OpenFileFacts{};
    // Unlike GetFileInformationByHandle, this leaves the volume alone: under wine, a round trip to
    // the mount manager's process, which every thread that reads photos queued for.
    FILE_STANDARD_INFO info{};
    if (!::GetFileInformationByHandleEx(Handle(file), FileStandardInfo, &info, sizeof info))
        return std::nullopt;
    return OpenFileFacts{!info.Directory, static_cast<std::uint64_t>(info.EndOfFile.QuadPart)};
}

std::optional<FileIdentity> IdentifyOpenFile(const NativeFile& file)
{
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(Handle(file), &info))
        return std::nullopt;
    return FileIdentity{info.dwVolumeSerialNumber,
                        (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

NativeTransfer ReadSome(const NativeFile& file, std::span<unsigned char> into)
{
    DWORD got = 0;
    if (!::ReadFile(Handle(file), into.data(), Chunk(into.size()), &got, nullptr))
        return {0, LastErrno()};
    return {got, 0};
}

NativeTransfer WriteSome(const NativeFile& file, std::span<const unsigned char> bytes)
{
    DWORD written = 0;
    if (!::WriteFile(Handle(file), bytes.data(), Chunk(bytes.size()), &written, nullptr))
        return {0, LastErrno()};
    return {written, 0};
}

// The file inherits the folder's permissions, which are the user's own in the state folder.
NativeOpen CreateNewFile(const std::filesystem::path& path, FilePermissions)
{
    return Opened(::CreateFileW(ExtendedPath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
}

int KeepModeOf(const std::filesystem::path&, const NativeFile&, FilePermissions)
{
    return 0;
}

int FlushToDisk(const NativeFile& file)
{
    return ::FlushFileBuffers(Handle(file)) ? 0 : LastErrno();
}

// Without MOVEFILE_REPLACE_EXISTING the move refuses a name that exists, as one step.
int Publish(const std::filesystem::path& from, const std::filesystem::path& to, bool replace)
{
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
    return ::MoveFileExW(ExtendedPath(from).c_str(), ExtendedPath(to).c_str(), flags) ? 0 : LastErrno();
}

void RemoveFile(const std::filesystem::path& path)
{
    ::DeleteFileW(ExtendedPath(path).c_str());
}

NativeOpen OpenDeviceForWriting(const std::filesystem::path& path)
{
    NativeOpen opened =
        Opened(::CreateFileW(ExtendedPath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!opened.file.valid() || ::GetFileType(Handle(opened.file)) == FILE_TYPE_DISK)
        return {};
    return opened;
}

TargetFacts DescribeTarget(const std::filesystem::path& path)
{
    if (NameTooLong(path))
        return {ENAMETOOLONG, false, std::nullopt};
    const DWORD attributes = ::GetFileAttributesW(ExtendedPath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return {LastErrno(), false, std::nullopt};
    const bool writable =
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DEVICE)) == 0;
    return {0, writable, IdentifyFile(path)};
}

// Windows' symbolic links need rights a user seldom has; the target is taken as named.
std::filesystem::path ResolvedTarget(const std::filesystem::path& target)
{
    return target;
}

void FillRandom(std::span<unsigned char> bytes)
{
    ::BCryptGenRandom(nullptr, bytes.data(), static_cast<ULONG>(bytes.size()),
                      BCRYPT_USE_SYSTEM_PREFERRED_RNG);
}

} // namespace pravik
