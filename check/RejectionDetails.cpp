/*
 * Builds the detail text for a rejection from the figures the check left in its result. The
 * verdict picks the figures, so the optional ones read without a test, the face and the background
 * share, must be set whenever their verdicts are.
 */
#include "check/RejectionDetails.h"

#include "check/DecodeBounds.h"
#include "check/FaceRules.h"
#include "check/FormatText.h"
#include "check/PhotoRules.h"
#include "check/ReducedDecode.h"

#include <cmath>

namespace pravik {

namespace {

// A percentage to one decimal, rounded away from the bound it missed, so that a share just short
// of 20 % never reads "20.0%".
std::string PercentText(double percent, double minPercent, double maxPercent)
{
    // With a minimum of 20, a share of 19.96 would round to 20.0 but is floored to 19.9; with a
    // maximum of 75, 75.04 is raised to 75.1. Shares within the range keep plain rounding.
    double shown = std::round(percent * 10) / 10;
    if (percent < minPercent)
        shown = std::floor(percent * 10) / 10;
    else if (percent > maxPercent)
        shown = std::ceil(percent * 10) / 10;
    return FormatText("%.1f%%", shown);
}

std::string FaceShareLine(const char* dimension, int faceSide, int photoSide, PercentRange allowed)
{
    // The 100.0 makes this a floating-point division; integers would drop the decimal that is
    // shown.
    const double percent = 100.0 * faceSide / photoSide;
    return FormatText("脸部%s：%d 像素，为照片%s（%d 像素）的 %s，要求 %d%%～%d%%。", dimension, faceSide,
                      dimension, photoSide, PercentText(percent, allowed.min, allowed.max).c_str(),
                      allowed.min, allowed.max);
}

std::string NeededLine(const char* dimension, SideRange allowed)
{
    // A minimum above the maximum is an empty range: no whole number of pixels meets the rule at
    // this photo size.
    if (allowed.min > allowed.max)
        return FormatText("这张照片的%s无法满足这一要求。", dimension);
    return FormatText("要通过检测，脸部%s应为 %d～%d 像素。", dimension, allowed.min, allowed.max);
}

std::string FaceLines(const CheckResult& r, bool widthFailed)
{
    // Both sides are listed with their shares, but the pixel range needed is given only for the
    // side that failed.
    const cv::Rect& face = *r.face;
    std::string lines = FaceShareLine("宽度", face.width, r.photo.cols, kFaceWidthPercent) + "\n"
                        + FaceShareLine("高度", face.height, r.photo.rows, kFaceHeightPercent) + "\n";
    if (widthFailed)
        return lines + NeededLine("宽度", AllowedFaceWidths(r.photo.cols));
    return lines + NeededLine("高度", AllowedFaceHeights(r.photo.rows));
}

} // namespace

std::string RejectionDetails(const CheckResult& r)
{
    switch (r.verdict) {
    case Verdict::Size:
        // The last figure brings the file just under the limit: 32000 bytes need 257 fewer, which
        // leaves 31743.
        return FormatText("文件大小：%zu 字节，须小于 %zu 字节，需至少减少 %zu 字节。", r.bytes,
                          kPhotoFileSizeLimit, r.bytes - kPhotoFileSizeLimit + 1);
    case Verdict::PrepareSize:
        // One verdict covers two causes; when the byte count is within bounds, the pixels or the
        // decoding memory were too much.
        if (r.bytes > kMaxPrepareBytes)
            return FormatText("文件大小：%zu 字节，可自动缩小的照片至多 %zu 字节。", r.bytes,
                              kMaxPrepareBytes);
        return FormatText("照片的像素过多，或解码所需的内存过大：可自动缩小的 JPEG 照片至多 %llu 像素，"
                          "其他格式至多 %llu 像素。",
                          static_cast<unsigned long long>(kMaxPreparePixels),
                          static_cast<unsigned long long>(kMaxDecodedPixels));
    case Verdict::MinSize:
        return FormatText("照片尺寸：%d × %d 像素，至少需要 %d × %d 像素。", r.photo.cols, r.photo.rows,
                          kMinPhotoWidth, kMinPhotoHeight);
    case Verdict::Background:
        // The maximum of 100 leaves only the lower bound to round away from.
        return FormatText("白色背景占比：%s，至少需要 %d%%。",
                          PercentText(*r.backgroundShare, kMinBackgroundPercent, 100).c_str(),
                          kMinBackgroundPercent);
    case Verdict::NoFace:
    case Verdict::MultipleFaces:
        return FormatText("检测到的人脸：%d 张，须恰好 1 张。", r.faceCount.value_or(0));
    case Verdict::FaceWidth: return FaceLines(r, true);
    case Verdict::FaceHeight: return FaceLines(r, false);
    case Verdict::LibraryError: return r.libraryError;
    case Verdict::Open: return r.inUse ? "该文件正被其他程序使用，请关闭该程序后重试。" : "";
    default: return {};
    }
}

} // namespace pravik
