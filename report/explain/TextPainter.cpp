/*
 * Draws and measures text through the loaded font, or through OpenCV's strokes when there is none.
 * Painters move between an idle pool and their borrowers: Borrow takes one or creates it, and the
 * lease's deleter puts it back.
 */
#include "report/explain/TextPainter.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <mutex>
#include <vector>

namespace pravik {

namespace {

constexpr int kStrokeFont = cv::FONT_HERSHEY_SIMPLEX;

bool IsAscii(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

double StrokeScale(int height)
{
    // OpenCV sizes stroke text by a factor, not in pixels: 24 gives 1.0 and 12 gives 0.5.
    return height / 24.0;
}

} // namespace

namespace {

struct PainterPool {
    std::mutex mutex;
    std::vector<TextPainter*> idle;
};

PainterPool& Pool()
{
    static PainterPool* pool = new PainterPool; // never destroyed, nor the painters it keeps
    return *pool;
}

} // namespace

TextPainter::Lease TextPainter::Borrow()
{
    PainterPool& pool = Pool();
    {
        // The lock covers only the pool, so loading a font for a new painter below holds up no
        // other thread.
        std::lock_guard lock(pool.mutex);
        if (!pool.idle.empty()) {
            TextPainter* painter = pool.idle.back();
            pool.idle.pop_back();
            return Lease(painter);
        }
    }
    return Lease(new TextPainter);
}

// Runs where a unique_ptr would delete: the painter keeps its loaded font for the next borrower.
void TextPainter::Return::operator()(TextPainter* painter) const
{
    PainterPool& pool = Pool();
    std::lock_guard lock(pool.mutex);
    pool.idle.push_back(painter);
}

TextPainter::TextPainter() : m_font(LoadChineseFont()) { }

int TextPainter::Draw(cv::Mat& canvas, const std::string& text, cv::Point topLeft, int height,
                      const cv::Scalar& colour)
{
    if (m_font) {
        m_font->Draw(canvas, text, topLeft, height, colour);
        return Width(text, height);
    }
    if (!IsAscii(text))
        return 0;
    // putText places the baseline, not the top, so the text moves down by three quarters of its
    // height, 15 pixels for 20.
    cv::putText(canvas, text, topLeft + cv::Point(0, height * 3 / 4), kStrokeFont, StrokeScale(height),
                colour, 1, cv::LINE_AA);
    return Width(text, height);
}

int TextPainter::Width(const std::string& text, int height)
{
    if (m_font)
        return m_font->Width(text, height);
    if (!IsAscii(text))
        return 0;
    int baseline = 0;
    return cv::getTextSize(text, kStrokeFont, StrokeScale(height), 1, &baseline).width;
}

} // namespace pravik
