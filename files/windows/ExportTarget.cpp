#include "files/ExportTarget.h"

#include "files/windows/ExtendedPath.h"
#include "files/windows/WindowsError.h"

#include <cerrno>
#include <optional>

namespace pravik {

namespace {

struct FileId {
    DWORD volume = 0;
    DWORD high = 0;
    DWORD low = 0;
    bool operator==(const FileId&) const = default;
};

// The volume and file index, which two names of one file share (a hard link, another spelling).
std::optional<FileId> IdentifyFile(const std::filesystem::path& path)
{
    FileHandle file(::CreateFileW(ExtendedPath(path).c_str(), 0,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!file.valid() || !::GetFileInformationByHandle(file.get(), &info))
        return std::nullopt;
    return FileId{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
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

int TargetRefusal(const std::filesystem::path& target, const std::filesystem::path& workingFile,
                  const RegularFileRead&)
{
    if (NameTooLong(target))
        return ENAMETOOLONG;
    const DWORD attributes = ::GetFileAttributesW(ExtendedPath(target).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const int error = LastErrno();
        return error == ENOENT ? 0 : error == ENAMETOOLONG ? ENAMETOOLONG : EACCES;
    }
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DEVICE))
        return EACCES;
    const std::optional<FileId> existing = IdentifyFile(target);
    return !existing || existing == IdentifyFile(workingFile) ? EACCES : 0;
}

// Windows' symbolic links need rights a user seldom has; the target is taken as named.
std::filesystem::path ResolvedTarget(const std::filesystem::path& target)
{
    return target;
}

} // namespace pravik
