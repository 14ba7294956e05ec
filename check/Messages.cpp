/*
 * Turns a verdict into the text shown to the user and the kind of box it appears in. The limits in
 * the texts are formatted from the constants in PhotoRules.h, so changing a rule there changes its
 * message too.
 */
#include "check/Messages.h"

#include "check/FormatText.h"
#include "check/PhotoRules.h"
#include "files/FileErrorText.h"

namespace pravik {

UserMessage MessageFor(Verdict verdict, const std::string& path)
{
    using enum MessageBoxKind;
    // With no default case, a compiler can warn when a new verdict has no message here.
    switch (verdict) {
    case Verdict::Open: return {Application, "无法打开该文件！"};
    case Verdict::Size:
        // The stated figure is below the enforced one: a file of 31000 bytes is over 30K (30720)
        // yet under the limit of 31744.
        return {Application, FormatText("照片文件大小不符合要求，不能大于%dK！", kStatedFileSizeKiB)};
    case Verdict::PrepareSize: return {Application, "照片过大，无法自动缩小，请换一张照片重试！"};
    // The path replaces %1, so a caller that leaves `path` out gets a report naming no file.
    case Verdict::Seek: return {FileError, FileErrorText("对 %1 进行查找失败。", path)};
    case Verdict::Read: return {FileError, FileErrorText("读取 %1 时发生错误。", path)};
    case Verdict::Load: return {Dialog, "无法加载照片，该文件可能已经损坏或不是正确的照片文件！"};
    case Verdict::Signature: return {Application, "照片文件格式不符合要求，只支持jpg和jpeg格式的文件检测！"};
    case Verdict::MinSize:
        return {Application,
                FormatText("照片应至少大于%d*%d像素，请选择正确的文件！", kMinPhotoWidth, kMinPhotoHeight)};
    case Verdict::Background:
        return {Application,
                FormatText("选取照片的背景色只能为白色，且背景占比不少于%d%%！", kMinBackgroundPercent)};
    case Verdict::Cascade: return {Application, "无法加载分类器文件，请确认后重试！"};
    case Verdict::NoFace: return {Application, "照片中不存在有效的人像，请选择正确的文件！"};
    case Verdict::MultipleFaces: return {Application, "照片中存在多个人像，请选择正确的文件！"};
    case Verdict::FaceWidth:
        return {Application, FormatText("照片中头像比例不符要求：脸部宽度必须为照片宽度的%d%%-%d%%之间！",
                                        kFaceWidthPercent.min, kFaceWidthPercent.max)};
    case Verdict::FaceHeight:
        return {Application, FormatText("照片中头像比例不符要求：脸部高度必须为照片高度的%d%%-%d%%之间！",
                                        kFaceHeightPercent.min, kFaceHeightPercent.max)};
    case Verdict::LibraryError:
        return {Application, "照片处理失败，照片可能过大或内存不足，请换一张照片重试！"};
    case Verdict::WorkingFile:
        return {Application, "无法在程序所在的文件夹中写入检测通过的照片，请确认该文件夹可写后重试！"};
    case Verdict::ExportSize:
        return {Application, FormatText("照片无法压缩到%dK以内，请选择正确的文件！", kStatedFileSizeKiB)};
    case Verdict::PassMark:
    case Verdict::Pass: return {None, {}};
    }
    // Reached only by a value outside the enumerators listed above.
    return {None, {}};
}

} // namespace pravik
