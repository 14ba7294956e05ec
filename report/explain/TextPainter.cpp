#include "report/explain/TextPainter.h"

#include "files/ChineseFont.h"
#include "files/LibraryFileName.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <filesystem>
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
    return height / 24.0;
}

// FreeType reads text up to its first NUL, and throws when nothing comes before it, leaking its
// shaper's buffer each time: a name sent to the service may begin with one.
std::string UpToNul(const std::string& text)
{
    return text.substr(0, text.find('\0'));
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
        std::lock_guard lock(pool.mutex);
        if (!pool.idle.empty()) {
            TextPainter* painter = pool.idle.back();
            pool.idle.pop_back();
            return Lease(painter);
        }
    }
    return Lease(new TextPainter);
}

void TextPainter::Return::operator()(TextPainter* painter) const
{
    PainterPool& pool = Pool();
    std::lock_guard lock(pool.mutex);
    pool.idle.push_back(painter);
}

TextPainter::TextPainter()
{
    const std::filesystem::path font = ChineseFontFile();
    if (font.empty())
        return;
    try {
        m_font = cv::freetype::createFreeType2();
        m_font->loadFontData(LibraryFileName(font), 0);
    } catch (const cv::Exception&) {
        m_font.reset();
    }
}

int TextPainter::Draw(cv::Mat& canvas, const std::string& text, cv::Point topLeft, int height,
                      const cv::Scalar& colour)
{
    if (m_font) {
        const std::string drawn = UpToNul(text);
        if (drawn.empty())
            return 0;
        m_font->putText(canvas, drawn, topLeft, height, colour, cv::FILLED, cv::LINE_AA, false);
        return Width(drawn, height);
    }
    if (!IsAscii(text))
        return 0;
    cv::putText(canvas, text, topLeft + cv::Point(0, height * 3 / 4), kStrokeFont, StrokeScale(height),
                colour, 1, cv::LINE_AA);
    return Width(text, height);
}

int TextPainter::Width(const std::string& text, int height)
{
    int baseline = 0;
    if (m_font) {
        const std::string measured = UpToNul(text);
        return measured.empty() ? 0 : m_font->getTextSize(measured, height, cv::FILLED, &baseline).width;
    }
    if (!IsAscii(text))
        return 0;
    return cv::getTextSize(text, kStrokeFont, StrokeScale(height), 1, &baseline).width;
}

} // namespace pravik
