/*
 * Turns the error number of a failed working file write into a sentence naming folder, file and
 * reason.
 */
#include "workflow/WorkingFileFailure.h"

#include "check/FormatText.h"
#include "files/PathText.h"

#include <cerrno>
#include <system_error>

namespace pravik {

namespace {

std::string Reason(int error)
{
    switch (error) {
    case EACCES:
    case EPERM: return "没有写入权限";
    case EROFS: return "文件夹只读";
    case ENOSPC: return "磁盘已满";
    case ENOENT: return "文件夹不存在";
    case EISDIR: return "已有同名的文件夹";
    // Codes without a wording here fall back to the standard library's text, so a reason is still
    // given.
    default: return std::generic_category().message(error);
    }
}

} // namespace

std::string WorkingFileFailureDetails(const std::filesystem::path& workingFile, int error)
{
    return FormatText("无法在文件夹 %s 中写入 %s：%s。", PathText(workingFile.parent_path()).c_str(),
                      PathText(workingFile.filename()).c_str(), Reason(error).c_str());
}

} // namespace pravik
