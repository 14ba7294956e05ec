/*
 * Draws one picture that shows why a check ended as it did. LayoutExplanation first fixes where
 * each part lies, from the photo's size and whether Chinese text can be drawn; Drawing then paints
 * onto a canvas of that size, layer over layer. Photo coordinates reach the canvas through
 * ExplanationLayout::ToCanvas, so boxes and rulers share one scale and rounding. What a check did
 * not get as far as, such as a face or a crop, is left out of the picture.
 */
#include "report/explain/ExplanationImage.h"

#include "check/FaceRules.h"
#include "check/FormatText.h"
#include "check/MeasureBackground.h"
#include "check/PhotoRules.h"
#include "report/explain/TextPainter.h"
#include "report/explain/VerdictExplanation.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace pravik {

namespace {

// Canvas pixels. The layout is built from these, while the drawing methods also use fixed offsets
// inside the rulers, the furthest mark at 38 and the caption at 42 of kRulerSize's 64, so a
// smaller ruler needs those changed too.
constexpr int kPad = 16;
constexpr int kGap = 8;
constexpr int kBannerHeight = 48;
constexpr int kRulerSize = 64;
constexpr int kTextHeight = 230;
constexpr int kMinCanvasWidth = 800;
constexpr int kMaxPhotoWidth = 560;
constexpr int kMaxPhotoHeight = 640;
// Stands in for the photo's area when no photo was loaded, leaving room for a notice or the size
// gauge.
const cv::Size kPlaceholderSize{360, 480};

constexpr int kHeadlineSize = 26;
constexpr int kMessageSize = 20;
constexpr int kLineSize = 17;
constexpr int kLabelSize = 14;
constexpr int kLineSpacing = 25;

// OpenCV's channel order is blue, green, red, so {40, 40, 200} is the red of a rejection.
const cv::Scalar kBackdrop{245, 245, 245};
const cv::Scalar kInk{40, 40, 40};
const cv::Scalar kPassBanner{60, 150, 40};
const cv::Scalar kRejectBanner{40, 40, 200};
const cv::Scalar kWhite{255, 255, 255};
const cv::Scalar kTrackColour{215, 215, 215};
const cv::Scalar kPanelColour{235, 235, 235};
constexpr int kSizeBarHeight = 28;

// One drawing of one result, used once. It keeps references to the result and the scan map, so
// both must outlive it. The initialisers depend on each other: the layout asks the painter whether
// it draws Chinese, and the canvas takes its size from the layout.
class Drawing {
public:
    Drawing(const CheckResult& result, const cv::Mat& visits)
        : m_result(result),
          m_visits(visits),
          m_painter(TextPainter::Borrow()),
          m_text(*m_painter),
          m_layout(LayoutExplanation(result.photo.size(), m_text.DrawsChinese())),
          m_canvas(m_layout.canvas, CV_8UC3, kBackdrop)
    {
    }

    // The order of calls is the stacking order. The photo overwrites its whole area, so the tint,
    // boxes and rulers must come after it, and the face's box comes after the crop's to stay
    // visible where they cross.
    cv::Mat Draw(const std::string& fileName)
    {
        const VerdictExplanation explanation = ExplainVerdict(m_result);
        DrawBanner(explanation.headline);
        DrawPhoto();
        if (!m_visits.empty())
            DrawBackgroundScan();
        if (m_result.crop)
            DrawRect(*m_result.crop, kCropColour, "裁剪范围", false);
        if (m_result.face) {
            DrawRect(*m_result.face, kFaceColour, "人脸", true);
            DrawWidthRuler(*m_result.face);
            DrawHeightRuler(*m_result.face);
        }
        // Without a font for Chinese the text area has height 0, which counts as empty.
        if (!m_layout.text.empty())
            DrawText(explanation, fileName);
        return m_canvas;
    }

private:
    void DrawBanner(const std::string& headline)
    {
        const bool accepted = IsAccepted(m_result.verdict);
        cv::rectangle(m_canvas, m_layout.banner, accepted ? kPassBanner : kRejectBanner, cv::FILLED);
        // Without a Chinese font the headline is skipped, and the banner's colour alone carries
        // the verdict.
        m_text.Draw(m_canvas, headline, m_layout.banner.tl() + cv::Point(kPad, 10), kHeadlineSize, kWhite);
    }

    void DrawPhoto()
    {
        // A view into the canvas, not a copy: what is drawn into `area` lands on the canvas.
        cv::Mat area = m_canvas(m_layout.photo);
        if (m_result.photo.empty()) {
            area.setTo(kPanelColour);
            // A file rejected for its size has no photo here but does have a length, so the gauge
            // replaces the notice.
            if (m_result.verdict == Verdict::Size)
                return DrawSizeGauge(area);
            Centred(area, "没有可显示的图片", area.rows / 2 - kMessageSize, kMessageSize);
            Centred(area, "（文件未能作为图片打开）", area.rows / 2 + kGap, kLineSize);
            return;
        }
        // The destination already has the requested size, so a photo of the canvas's type, 8-bit
        // with three channels, is written in place; another type would make OpenCV allocate a new
        // image and leave the canvas untouched. Area averaging suits shrinking, linear
        // interpolation suits enlarging.
        cv::resize(m_result.photo, area, area.size(), 0, 0,
                   m_layout.scale < 1 ? cv::INTER_AREA : cv::INTER_LINEAR);
    }

    // Centres across the area only; `y` is the top of the text.
    void Centred(cv::Mat& area, const std::string& text, int y, int size)
    {
        m_text.Draw(area, text, {(area.cols - m_text.Width(text, size)) / 2, y}, size, kInk);
    }

    // The file's length as a red bar beside the limit as a green one, on one scale: how far over
    // the rule a photo is shows at a glance, however large it is.
    void DrawSizeGauge(cv::Mat& area)
    {
        const int longest = area.cols - 2 * kPad;
        // The larger of the two lengths fills the available width. In the 360-pixel placeholder
        // that is 328 pixels, so a file of twice the limit gets 328 and the limit 164.
        const double perByte = static_cast<double>(longest) / std::max(m_result.bytes, kPhotoFileSizeLimit);
        auto bar = [&](int y, std::size_t bytes, const cv::Scalar& colour, const std::string& label) {
            m_text.Draw(area, label, {kPad, y}, kLineSize, kInk);
            // At least 2 pixels, so that the limit's bar stays visible beside a huge file.
            const int width = std::max(2, static_cast<int>(std::lround(bytes * perByte)));
            cv::rectangle(area, {kPad, y + kLineSpacing},
                          {kPad + width - 1, y + kLineSpacing + kSizeBarHeight}, colour, cv::FILLED);
        };
        bar(area.rows / 4, kPhotoFileSizeLimit, kAllowedColour,
            FormatText("上限：须小于 %zu 字节", kPhotoFileSizeLimit));
        // In the 480-row placeholder the first label starts at 120 and its bar ends at 173, so
        // this one, starting at 204, clears it.
        bar(area.rows / 4 + 3 * kSizeBarHeight, m_result.bytes, kMissColour,
            FormatText("这个文件：%zu 字节", m_result.bytes));
    }

    // Counted pixels tinted, misses in solid red, and a dashed line where the scanned rows end.
    void DrawBackgroundScan()
    {
        cv::Mat area = m_canvas(m_layout.photo);
        cv::Mat map;
        // Nearest neighbour copies map values unchanged. Interpolating would invent values between
        // the codes, and the comparisons below would miss them.
        cv::resize(m_visits, map, area.size(), 0, 0, cv::INTER_NEAREST);
        cv::Mat tinted;
        // The blend covers the whole area, but only pixels counted as background are copied back,
        // so the rest keeps the photo's own colours.
        cv::addWeighted(area, 0.6, cv::Mat(area.size(), CV_8UC3, kCountedColour), 0.4, 0, tinted);
        tinted.copyTo(area, map == kBackground);
        area.setTo(kMissColour, map == kMiss);

        // Reduces each row to its largest value, so a row with no visit gives 0. The count serves
        // as the position of the last scanned row, which holds as long as scanning runs down from
        // the top without gaps. With 300 of 600 rows visited and the photo shown 640 high, the
        // line lies at 320.
        cv::Mat scannedRows;
        cv::reduce(m_visits, scannedRows, 1, cv::REDUCE_MAX);
        const int rows = cv::countNonZero(scannedRows);
        const int y = static_cast<int>(std::lround(static_cast<double>(rows) * area.rows / m_visits.rows));
        // Dashes of 6 pixels in steps of 12, the last one cut at the area's edge.
        for (int x = 0; x < area.cols; x += 12)
            cv::line(area, {x, y}, {std::min(x + 6, area.cols - 1), y}, kInk, 2);
        Label(area, "以下各行未扫描", {6, y + 6}, kLabelSize, kInk);
    }

    void DrawRect(const cv::Rect& rect, const cv::Scalar& colour, const std::string& label, bool labelAbove)
    {
        // `br` lies one past the rectangle, while cv::rectangle includes both corners, hence the
        // step back by one. The label gives the size in photo pixels, not canvas pixels, so it can
        // be compared with the rules.
        const cv::Point tl = m_layout.ToCanvas(rect.tl());
        const cv::Point br = m_layout.ToCanvas(rect.br());
        cv::rectangle(m_canvas, tl, br - cv::Point(1, 1), colour, 3);
        const std::string text =
            label + " " + std::to_string(rect.width) + " × " + std::to_string(rect.height);
        // Above the box, or inside its lower left corner, so that the face's and the crop's labels
        // keep apart when their boxes start close together.
        const cv::Point at =
            labelAbove ? tl + cv::Point(4, -kLabelSize - 6) : cv::Point(tl.x + 6, br.y - kLabelSize - 8);
        Label(m_canvas, text, at, kLabelSize, colour);
    }

    // Text on a white box, readable over any photo.
    void Label(cv::Mat& target, const std::string& text, cv::Point at, int size, const cv::Scalar& colour)
    {
        const int width = m_text.Width(text, size);
        if (width == 0)
            return; // an empty white box would only hide the photo
        cv::rectangle(target, at - cv::Point(3, 3), at + cv::Point(width + 3, size + 5), kWhite, cv::FILLED);
        m_text.Draw(target, text, at, size, colour);
    }

    // The face's extent as a blue bar from its left edge, above a green band of the widths the
    // rule allows, measured from the same edge: the face fits when its bar ends over the band.
    void DrawWidthRuler(const cv::Rect& face)
    {
        const cv::Rect& ruler = m_layout.widthRuler;
        const int W = m_result.photo.cols;
        // The band starts at the face's left edge, so for a face far to the right its end can pass
        // the photo and even the canvas; clamping keeps it drawable.
        auto x = [&](double photoX) { return std::clamp(m_layout.ToCanvasX(photoX), 0, m_canvas.cols - 1); };
        // The last pixel the face covers. In a 400 × 600 photo, shown at 640/600, a face from 100
        // to 300 ends at 16 + 320 - 1 = 335.
        const int faceEnd = x(face.x + face.width) - 1;
        cv::rectangle(m_canvas, {m_layout.photo.x, ruler.y + 2}, {m_layout.photo.br().x - 1, ruler.y + 5},
                      kTrackColour, cv::FILLED);
        cv::rectangle(m_canvas, {x(face.x), ruler.y + 10}, {faceEnd, ruler.y + 20}, kFaceColour, cv::FILLED);
        cv::rectangle(m_canvas, {x(face.x + kFaceWidthPercent.MinFraction() * W), ruler.y + 24},
                      {x(face.x + kFaceWidthPercent.MaxFraction() * W), ruler.y + 34}, kAllowedColour,
                      cv::FILLED);
        // Ties the ruler to the photo: this line drops from the photo's edge at the face's left
        // side, and the next marks the bar's end down across the band.
        cv::line(m_canvas, {x(face.x), m_layout.photo.br().y}, {x(face.x), ruler.y + 34}, kFaceColour, 1);
        cv::line(m_canvas, {faceEnd, ruler.y + 10}, {faceEnd, ruler.y + 38}, kInk, 1);
        m_text.Draw(m_canvas,
                    FormatText("脸宽（蓝）与允许的宽度（绿：照片宽度的 %d%%～%d%%）", kFaceWidthPercent.min,
                               kFaceWidthPercent.max),
                    {m_layout.photo.x, ruler.y + 42}, kLabelSize, kInk);
    }

    // The width ruler turned on its side, measured down from the face's top edge. The clamp is
    // tighter here: a band running past the photo stops just above the width ruler instead of
    // crossing it.
    void DrawHeightRuler(const cv::Rect& face)
    {
        const cv::Rect& ruler = m_layout.heightRuler;
        const int H = m_result.photo.rows;
        auto y = [&](double photoY) {
            return std::clamp(m_layout.ToCanvasY(photoY), 0, m_layout.widthRuler.y - 1);
        };
        const int faceEnd = y(face.y + face.height) - 1;
        cv::rectangle(m_canvas, {ruler.x + 2, m_layout.photo.y}, {ruler.x + 5, m_layout.photo.br().y - 1},
                      kTrackColour, cv::FILLED);
        cv::rectangle(m_canvas, {ruler.x + 10, y(face.y)}, {ruler.x + 20, faceEnd}, kFaceColour, cv::FILLED);
        cv::rectangle(m_canvas, {ruler.x + 24, y(face.y + kFaceHeightPercent.MinFraction() * H)},
                      {ruler.x + 34, y(face.y + kFaceHeightPercent.MaxFraction() * H)}, kAllowedColour,
                      cv::FILLED);
        cv::line(m_canvas, {m_layout.photo.br().x, y(face.y)}, {ruler.x + 34, y(face.y)}, kFaceColour, 1);
        cv::line(m_canvas, {ruler.x + 10, faceEnd}, {ruler.x + 38, faceEnd}, kInk, 1);
        m_text.Draw(m_canvas, "脸高", {ruler.x + 4, m_layout.photo.y - kLabelSize - 4}, kLabelSize, kInk);
        m_text.Draw(m_canvas, FormatText("%d～%d%%", kFaceHeightPercent.min, kFaceHeightPercent.max),
                    {ruler.x + 4, m_layout.photo.br().y + 2}, kLabelSize, kInk);
    }

    void DrawText(const VerdictExplanation& explanation, const std::string& fileName)
    {
        // `at` moves down as lines are drawn, so without a message the explanation moves up into
        // its place. Lines are not wrapped; a long one runs off the canvas.
        cv::Point at = m_layout.text.tl() + cv::Point(kPad, 0);
        m_text.Draw(m_canvas, fileName, at, kLabelSize, kInk);
        at.y += kLineSpacing - 4;
        if (!m_result.message.text.empty()) {
            m_text.Draw(m_canvas, m_result.message.text, at, kMessageSize, kRejectBanner);
            at.y += kLineSpacing + 4;
        }
        for (const std::string& line : explanation.lines) {
            m_text.Draw(m_canvas, line, at, kLineSize, kInk);
            at.y += kLineSpacing;
        }
        // The legend is fixed to the bottom of the area, 205 of its 230 pixels down, wherever the
        // lines end. After a message, six lines end at 200; a seventh would run into it.
        if (!m_visits.empty())
            DrawLegend({at.x, m_layout.text.br().y - kLineSpacing});
    }

    void DrawLegend(cv::Point at)
    {
        std::vector<std::pair<cv::Scalar, const char*>> entries = {{kCountedColour, "计为白色背景"},
                                                                   {kMissColour, "扫描停止处"}};
        // Legend entries follow what was drawn: the allowed bands appear only together with a
        // face.
        if (m_result.face)
            entries.insert(entries.end(), {{kFaceColour, "人脸"}, {kAllowedColour, "允许的脸部大小"}});
        if (m_result.crop)
            entries.push_back({kCropColour, "裁剪范围"});
        for (const auto& [colour, label] : entries) {
            cv::rectangle(m_canvas, at, at + cv::Point(14, 14), colour, cv::FILLED);
            at.x += 20;
            // Each entry starts after the measured width of the one before, so labels of different
            // lengths do not overlap.
            at.x += m_text.Draw(m_canvas, label, at - cv::Point(0, 1), kLabelSize, kInk) + 18;
        }
    }

    const CheckResult& m_result;
    const cv::Mat& m_visits;
    // Holds the painter for the drawing's lifetime and hands it back to the pool on destruction.
    // It must stay declared before m_text and m_layout, since members are initialised in this
    // order and both use it.
    TextPainter::Lease m_painter;
    TextPainter& m_text;
    ExplanationLayout m_layout;
    cv::Mat m_canvas;
};

} // namespace

// Scales, rounds to the nearest pixel, then shifts by the photo's corner. Points outside the photo
// are not clamped; callers that may pass them do so themselves.
cv::Point ExplanationLayout::ToCanvas(cv::Point2d photoPoint) const
{
    return {photo.x + static_cast<int>(std::lround(photoPoint.x * scale)),
            photo.y + static_cast<int>(std::lround(photoPoint.y * scale))};
}

ExplanationLayout LayoutExplanation(cv::Size photo, bool withText)
{
    ExplanationLayout layout;
    cv::Size shown = kPlaceholderSize;
    if (!photo.empty()) {
        // The smaller ratio makes both sides fit, and small photos are enlarged: 280 × 320 gets
        // 2.0 and fills 560 × 640.
        layout.scale = std::min(static_cast<double>(kMaxPhotoWidth) / photo.width,
                                static_cast<double>(kMaxPhotoHeight) / photo.height);
        // A very flat photo could round to no height: 10000 × 5 gets 0.056, and 0.28 rounds to 0.
        // One pixel keeps the resize valid.
        shown = {std::max(1, static_cast<int>(std::lround(photo.width * layout.scale))),
                 std::max(1, static_cast<int>(std::lround(photo.height * layout.scale)))};
    }
    layout.photo = {kPad, kBannerHeight + kPad + kGap, shown.width, shown.height};
    layout.heightRuler = {layout.photo.br().x + kGap, layout.photo.y, kRulerSize, shown.height};
    layout.widthRuler = {layout.photo.x, layout.photo.br().y + kGap, shown.width, kRulerSize};
    // A 400 × 600 photo is shown 427 wide, so its height ruler ends at 515 and needs 531 with
    // padding; with text the canvas is widened to 800.
    const int width = std::max(withText ? kMinCanvasWidth : 0, layout.heightRuler.br().x + kPad);
    layout.banner = {0, 0, width, kBannerHeight};
    layout.text = {0, layout.widthRuler.br().y + kGap, width, withText ? kTextHeight : 0};
    // For that photo the width ruler ends at 784, giving a height of 800 without text and 1038
    // with it.
    layout.canvas = {width, (withText ? layout.text.br().y : layout.widthRuler.br().y) + kPad};
    return layout;
}

// The returned image shares the canvas's reference-counted pixels, so it stays valid after the
// temporary Drawing is gone.
cv::Mat DrawExplanation(const CheckResult& result, const cv::Mat& visits, const std::string& fileName)
{
    return Drawing(result, visits).Draw(fileName);
}

} // namespace pravik
