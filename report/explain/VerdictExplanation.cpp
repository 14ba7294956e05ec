/*
 * Puts a check's result into words: a headline, and lines with the figures behind it.
 * ExplainVerdict picks the wording by verdict, and the small helpers format one figure each from
 * the result and the rule constants. The helpers read optional parts of the result without testing
 * them, so a case may use only those its verdict guarantees. Each entry in the lines is drawn as
 * one unwrapped line, which is why some sentences are split over two.
 */
#include "report/explain/VerdictExplanation.h"

#include "check/FaceDetection.h"
#include "check/FaceRules.h"
#include "check/FormatText.h"
#include "check/PhotoRules.h"
#include "check/RejectionDetails.h"

#include <cmath>

namespace pravik {

namespace {

std::string BackgroundLine(const CheckResult& r)
{
    // Needs a measured share; dereferencing an absent one is undefined.
    return FormatText("白色背景：占扫描范围的 %.1f%%（至少需要 %d%%）。", *r.backgroundShare,
                      kMinBackgroundPercent);
}

// One face measure against the photo's side and the share the rule allows.
std::string FaceLine(const char* measure, int faceSide, int photoSide, PercentRange allowed)
{
    // 100.0 comes first to make the division a floating-point one: 250 of 400 pixels gives 62.5%.
    return FormatText("脸部%s：%d 像素，为照片%s %d 像素的 %.1f%%（允许 %d%%～%d%%）。", measure, faceSide,
                      measure, photoSide, 100.0 * faceSide / photoSide, allowed.min, allowed.max);
}

std::string FaceWidthLine(const CheckResult& r)
{
    return FaceLine("宽度", r.face->width, r.photo.cols, kFaceWidthPercent);
}

std::string FaceHeightLine(const CheckResult& r)
{
    return FaceLine("高度", r.face->height, r.photo.rows, kFaceHeightPercent);
}

std::string NoFaceLine(const CheckResult& r)
{
    // The detector's smallest face is set in pixels of the detection image, so it is worked out at
    // that image's width and multiplied back to photo pixels, which is what the reader can
    // measure.
    const int detectionWidth = DetectionImageSize(r.photo.size(), kDetectionScale).width;
    const int smallest = static_cast<int>(std::lround(MinimumFaceSide(detectionWidth) * kDetectionScale));
    return FormatText("未找到 %d 像素或更大、正对镜头的人脸。", smallest);
}

// What the face would have to measure, in pixels, to pass the rule that failed.
std::string NeededLine(const char* dimension, SideRange allowed)
{
    // A minimum above the maximum means the range holds no whole pixel count, and printing it
    // would read as nonsense.
    if (allowed.min > allowed.max)
        return FormatText("这张照片上，任何整数像素的脸部%s都无法通过。", dimension);
    return FormatText("要通过检测，脸部%s应为 %d～%d 像素。", dimension, allowed.min, allowed.max);
}

std::string SizeLine(const CheckResult& r)
{
    // The cast keeps the fraction: a file of one and a half times the limit gives 1.5, where
    // whole-number division would give 1.
    return FormatText("文件有 %zu 字节，须小于 %zu 字节，约为上限的 %.1f 倍。", r.bytes, kPhotoFileSizeLimit,
                      static_cast<double>(r.bytes) / kPhotoFileSizeLimit);
}

// The colour names here and in kBarRule describe kCountedColour, kMissColour, kFaceColour and
// kAllowedColour, so the words must change with those constants.
const char* kScanLegend = "绿色：计为白色背景的部分。红色：使每行扫描停止的位置。";
std::string WhiteRuleLine()
{
    return FormatText("白色指亮度至少 %d（满分 255）且饱和度至多 %d。", kMinWhiteValue, kMaxWhiteSaturation);
}

const char* kBarRule = "标尺上，蓝条（人脸）的末端须落在绿带（允许范围）之上。";
const char* kShrinkHint = "可先把照片按原比例缩小并重新压缩为 JPEG（不裁剪，不改变颜色和背景），再检测。";
const char* kResaveHint = "请用相册或图片软件把照片另存为 JPEG 后再试。";

} // namespace

VerdictExplanation ExplainVerdict(const CheckResult& r)
{
    // There is no default, so a compiler can warn about an unhandled verdict. One left out would
    // fall through to the wording for a pass, which reads the share, the face and the crop.
    switch (r.verdict) {
    case Verdict::Open: return {"未通过：文件无法打开", {"文件不存在、不是普通文件，或没有读取权限。"}};
    case Verdict::Size: return {"未通过：文件太大", {SizeLine(r), kShrinkHint}};
    case Verdict::PrepareSize:
        return {"未通过：照片过大，无法自动缩小",
                {RejectionDetails(r), "请先用相册或图片软件把照片缩小，再检测。"}};
    case Verdict::Seek:
        return {"未通过：文件太短", {FormatText("文件只有 %zu 字节，不可能是一张照片。", r.bytes)}};
    case Verdict::Read: return {"未通过：文件无法读取", {"读取文件时出错。"}};
    case Verdict::Load:
        return {"未通过：无法作为图片打开",
                {"文件的内容无法解码为图片：文件可能已损坏、不是图片，", "或者声明的像素远多于任何报名照片。",
                 kResaveHint}};
    case Verdict::PassMark:
        return {"通过：带有通过标记",
                {"文件末尾有本程序导出时写入的标记，说明它已经通过检测，", "因此不再检测其余规则。"}};
    case Verdict::Signature:
        return {"未通过：不是 JPEG 文件",
                {"图片可以打开，但文件开头不是 JPEG 的标志（FF D8 FF）。", "只接受 .jpg 和 .jpeg 照片。",
                 kResaveHint}};
    case Verdict::MinSize:
        return {"未通过：照片太小",
                {FormatText("照片为 %d × %d 像素，至少需要 %d × %d 像素。", r.photo.cols, r.photo.rows,
                            kMinPhotoWidth, kMinPhotoHeight)}};
    case Verdict::Background:
        return {"未通过：白色背景不足",
                {BackgroundLine(r), kScanLegend, WhiteRuleLine(),
                 "每行从左右两边向内扫描；虚线以下的行不扫描。"}};
    case Verdict::Cascade: return {"未通过：缺少人脸检测文件", {"程序旁的 opencvRes.xml 无法加载。"}};
    case Verdict::NoFace: return {"未通过：未找到人脸", {BackgroundLine(r), NoFaceLine(r)}};
    case Verdict::MultipleFaces: return {"未通过：不止一张人脸", {BackgroundLine(r)}};
    case Verdict::FaceWidth:
        // The verdict says only that the width failed, so the side is found again here: below the
        // minimum is too narrow, anything else too wide.
        return {r.face->width < kFaceWidthPercent.MinFraction() * r.photo.cols ? "未通过：脸部相对照片太窄"
                                                                               : "未通过：脸部相对照片太宽",
                {FaceWidthLine(r), NeededLine("宽度", AllowedFaceWidths(r.photo.cols)), kBarRule}};
    case Verdict::FaceHeight:
        // Decides between too short and too tall in the same way, and gives the width's figures as
        // well.
        return {r.face->height < kFaceHeightPercent.MinFraction() * r.photo.rows ? "未通过：脸部相对照片太矮"
                                                                                 : "未通过：脸部相对照片太高",
                {FaceWidthLine(r), FaceHeightLine(r), NeededLine("高度", AllowedFaceHeights(r.photo.rows)),
                 kBarRule}};
    case Verdict::LibraryError: return {"未通过：图像库出错", {"检测这张照片时 OpenCV 报告了错误。"}};
    case Verdict::WorkingFile: return {"未通过：工作文件未能写入", {"passed.jpg 未能写入。"}};
    case Verdict::ExportSize:
        return {"未通过：无法导出得足够小",
                {FormatText("即使用最低的 JPEG 质量，导出的照片仍有 %zu 字节或更多。", kPhotoFileSizeLimit)}};
    // Leaves the switch for the text below, which needs a background share, a face and a crop in
    // the result.
    case Verdict::Pass: break;
    }
    return {"检测通过",
            {BackgroundLine(r), FaceWidthLine(r), FaceHeightLine(r),
             FormatText("裁剪范围（紫色，%d × %d）即成为 %d × %d 的报名照片。", r.crop->width, r.crop->height,
                        kRegistrationWidth, kRegistrationHeight)}};
}

} // namespace pravik
