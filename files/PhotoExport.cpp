#include "files/PhotoExport.h"

#include "files/ExportLayout.h"
#include "files/FileErrorText.h"
#include "files/RegularFileRead.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace pravik {

namespace {

constexpr const char* kSavedText = "照片保存成功！";
constexpr const char* kWorkingFileUnreadableText = "无法加载文件，请确认后重试！";
constexpr const char* kWorkingFileReplacedText =
    "程序文件夹中检测通过的照片已被另一个程序替换，请重新打开照片检测后再保存！";
constexpr const char* kTargetUnwritableText = "无法保存文件，请确认后重试！";
constexpr const char* kNameTooLongText = "文件名过长，无法保存文件，请使用较短的文件名后重试！";
constexpr const char* kDiskFullText = "访问 %1 时磁盘已满。";
constexpr const char* kWriteErrorText = "写入 %1 时发生错误。";

// The working file under another name (a hard or symbolic link, the same path), a folder, a
// read-only file: none of them may be written over. 0 when the target may be written, else the
// error to report.
int TargetRefusal(const std::filesystem::path& target, const struct stat& working)
{
    struct stat existing { };
    if (::stat(target.c_str(), &existing) != 0)
        return errno == ENOENT ? 0 : errno == ENAMETOOLONG ? ENAMETOOLONG : EACCES;
    if (existing.st_dev == working.st_dev && existing.st_ino == working.st_ino)
        return EACCES;
    return S_ISREG(existing.st_mode) && ::access(target.c_str(), W_OK) == 0 ? 0 : EACCES;
}

// Replacing a symbolic link would cut it; write to the file it names instead.
std::filesystem::path ResolvedTarget(const std::filesystem::path& target)
{
    std::error_code error;
    if (!std::filesystem::is_symlink(target, error))
        return target;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(target, error);
    return error ? target : resolved;
}

bool IsPermissionError(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
    case ENOENT:
    case ENOTDIR:
    case EISDIR:
    case ELOOP: return true;
    default: return false;
    }
}

ExportOutcome WriteFailure(int error, const std::filesystem::path& target)
{
    if (error == ENAMETOOLONG)
        return {ExportStatus::NameTooLong, kNameTooLongText};
    if (IsPermissionError(error))
        return {ExportStatus::TargetUnwritable, kTargetUnwritableText};
    bool full = error == ENOSPC || error == EDQUOT;
    return {ExportStatus::WriteFailed,
            FileErrorText(full ? kDiskFullText : kWriteErrorText, target.string())};
}

} // namespace

WriteOutcome WriteExportFile(const std::filesystem::path& target,
                             std::initializer_list<std::span<const unsigned char>> parts)
{
    return WriteFileAtomically(target, parts);
}

ExportOutcome ExportPhoto(const std::filesystem::path& workingFile, const std::filesystem::path& target,
                          std::span<const unsigned char> passedJpeg, const FileWriter& write)
{
    // A longer file cannot be the photo that passed, so the read is bounded by it.
    RegularFileRead working = ReadRegularFile(workingFile, passedJpeg.size());
    if (working.status == FileReadStatus::OpenFailed || working.status == FileReadStatus::ReadFailed)
        return {ExportStatus::WorkingFileUnreadable, kWorkingFileUnreadableText};
    if (working.status == FileReadStatus::TooLong || !std::ranges::equal(working.bytes, passedJpeg))
        return {ExportStatus::WorkingFileReplaced, kWorkingFileReplacedText};

    std::filesystem::path destination = ResolvedTarget(target);
    if (int refusal = TargetRefusal(destination, working.identity))
        return WriteFailure(refusal, target);

    WriteOutcome written = write(destination, {working.bytes, PASS_MARK});
    if (!written.ok)
        return WriteFailure(written.error, target);
    return {ExportStatus::Saved, kSavedText};
}

} // namespace pravik
