/*
 * Exports the photo that passed the check: the working file is read back, compared with the bytes
 * that passed, and written to the target with PASS_MARK after it. ExportPhoto goes on to each step
 * only when the one before succeeded, so nothing is written for a changed photo. WriteFailure
 * turns the errno of a refused target or a failed write into a status and its message.
 */
#include "files/PhotoExport.h"

#include "files/ExportLayout.h"
#include "files/ExportTarget.h"
#include "files/FileErrorText.h"
#include "files/NativeFile.h"
#include "files/PathText.h"
#include "files/RegularFileRead.h"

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

// Wider than permissions: a missing folder (ENOENT, ENOTDIR), a folder as the target (EISDIR) and
// a loop of links (ELOOP) get the same message.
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

// A used-up quota is reported as a full disk.
bool IsDiskFull(int error)
{
#ifdef EDQUOT // Windows has no quota error of its own
    if (error == EDQUOT)
        return true;
#endif
    return error == ENOSPC;
}

ExportOutcome WriteFailure(int error, const std::filesystem::path& target)
{
    if (error == ENAMETOOLONG)
        return {ExportStatus::NameTooLong, kNameTooLongText};
    if (IsPermissionError(error))
        return {ExportStatus::TargetUnwritable, kTargetUnwritableText};
    return {ExportStatus::WriteFailed,
            FileErrorText(IsDiskFull(error) ? kDiskFullText : kWriteErrorText, PathText(target))};
}

} // namespace

// Leaves the file mode at its default: a FileWriter passes two arguments, and default arguments
// are lost through std::function.
WriteOutcome WriteExportFile(const std::filesystem::path& target,
                             std::initializer_list<std::span<const unsigned char>> parts)
{
    return WriteFileAtomically(target, parts);
}

ExportOutcome ExportPhoto(const std::filesystem::path& workingFile, const std::filesystem::path& target,
                          std::span<const unsigned char> passedJpeg, const FileWriter& write)
{
    // A longer file cannot be the photo that passed, so the read is bounded by it.
    RegularFileRead working = ReadRegularFile(workingFile, passedJpeg.size(), FileIdentityWanted::Yes);
    if (working.status == FileReadStatus::OpenFailed || working.status == FileReadStatus::InUse
        || working.status == FileReadStatus::ReadFailed)
        return {ExportStatus::WorkingFileUnreadable, kWorkingFileUnreadableText};
    // TooLong is tested by itself because it leaves `bytes` empty, which would equal an empty
    // passedJpeg.
    if (working.status == FileReadStatus::TooLong || !std::ranges::equal(working.bytes, passedJpeg))
        return {ExportStatus::WorkingFileReplaced, kWorkingFileReplacedText};

    // The link is resolved for the check and the write, while messages name the target as the
    // caller gave it.
    std::filesystem::path destination = ResolvedTarget(target);
    if (int refusal = TargetRefusal(destination, working))
        return WriteFailure(refusal, target);

    WriteOutcome written = write(destination, {working.bytes, PASS_MARK});
    if (!written.ok)
        return WriteFailure(written.error, target);
    return {ExportStatus::Saved, kSavedText};
}

} // namespace pravik
