/*
 * Turns a whitening refusal into text: a fixed name for scripts, a Chinese message for the
 * candidate, and a details line that sets a measured figure beside its limit. Each is a switch
 * over the reason, so a new reason needs a case in all three. The printed limits are the constants
 * WhitenBackdrop compares against, so changing one changes test and text together.
 */
#include "check/FormatText.h"
#include "check/WhitenBackdrop.h"

namespace pravik {

std::string_view WhitenRefusalName(WhitenRefusalReason reason)
{
    using enum WhitenRefusalReason;
    switch (reason) {
    case NoFace: return "no-face";
    case SecondFace: return "second-face";
    case BackdropNotPlain: return "backdrop-not-plain";
    case FaceLikeBackdrop: return "face-like-backdrop";
    case SeveralFigures: return "several-figures";
    case NotAtBottom: return "not-at-bottom";
    case ClothesLikeBackdrop: return "clothes-like-backdrop";
    case TakesPerson: return "takes-person";
    case Unavailable: return "unavailable";
    }
    return "unavailable";
}

std::string WhitenRefusalMessage(WhitenRefusalReason reason)
{
    using enum WhitenRefusalReason;
    switch (reason) {
    case NoFace: return "照片中找不到人脸，无法把背景换成白色。";
    case SecondFace: return "照片中不止一张人脸，无法把背景换成白色，请一个人单独拍摄。";
    case BackdropNotPlain:
        return "背景不是单一的纯色（可能有门、窗帘、旗帜、图画或阴影），无法把背景换成白色，请在纯色的墙前重"
               "新拍摄。";
    case FaceLikeBackdrop: return "脸部颜色与背景太接近，无法把背景换成白色，请在浅色的墙前重新拍摄。";
    case SeveralFigures:
        return "背景中还有其他突出的物体或人物，无法把背景换成白色，请在空白的墙前重新拍摄。";
    case NotAtBottom: return "人像没有延伸到照片底边，无法把背景换成白色，请拍到肩膀以下。";
    case ClothesLikeBackdrop:
        return "衣服颜色与背景太接近，无法把背景换成白色，请穿与背景颜色不同的衣服重新拍摄。";
    case TakesPerson:
        return "换成白色背景会去掉部分脸部、头发或衣服，因此没有换背景，请在纯色的墙前重新拍摄。";
    case Unavailable: return "这一版本不能把背景换成白色。";
    }
    return {};
}

std::string WhitenRefusalDetails(const WhitenRefusal& r)
{
    using enum WhitenRefusalReason;
    // The figure is a double whatever it measures, so counts too are printed with %.0f.
    switch (r.reason) {
    case NoFace: return "检测到的人脸：0 张。";
    case SecondFace: return FormatText("检测到的人脸：%.0f 张，须恰好 1 张。", r.figure);
    // A figure of 100 also comes from a backdrop colour that could not be fitted, not only from a
    // measured share.
    case BackdropNotPlain:
        return FormatText("照片边缘与背景颜色不一致的部分：%.1f%%，最多 %.0f%%。", r.figure,
                          kMaxOffBackdropShare);
    case FaceLikeBackdrop:
        return FormatText("脸部与背景的颜色差：%.0f，至少需要 %.0f。", r.figure, kMinFaceContrast);
    // The figure already includes the person: two parts standing apart arrive as 3.
    case SeveralFigures: return FormatText("突出的独立部分：%.0f 个，只能有人像 1 个。", r.figure);
    case NotAtBottom: return "人像与照片底边不相接。";
    // Given for widths from 0.1 up to but not including 1.2, since NotAtBottom takes the narrower
    // ones first.
    case ClothesLikeBackdrop:
        return FormatText("人像在照片底边的宽度：%.1f 个脸宽，至少需要 %.1f 个。", r.figure, kMinBottomWidth);
    case TakesPerson:
        return FormatText("会被换成白色的人像部分：%.1f%%，最多 %.1f%%。", r.figure, kMaxTakenShare);
    case Unavailable: return {};
    }
    return {};
}

} // namespace pravik
