#include "report/explain/TextFont.h"

#include "files/ChineseFont.h"
#include "files/LibraryFileName.h"

#include <opencv2/freetype.hpp>
#include <opencv2/imgproc.hpp>

#include <filesystem>

namespace pravik {

namespace {

// FreeType reads text up to its first NUL, and throws when nothing comes before it, leaking its
// shaper's buffer each time: a name sent to the service may begin with one.
std::string UpToNul(const std::string& text)
{
    return text.substr(0, text.find('\0'));
}

class FreeTypeFont final : public TextFont {
public:
    explicit FreeTypeFont(cv::Ptr<cv::freetype::FreeType2> font) : m_font(std::move(font)) { }

    void Draw(cv::Mat& canvas, const std::string& text, cv::Point topLeft, int height,
              const cv::Scalar& colour) override
    {
        const std::string drawn = UpToNul(text);
        if (!drawn.empty())
            m_font->putText(canvas, drawn, topLeft, height, colour, cv::FILLED, cv::LINE_AA, false);
    }

    int Width(const std::string& text, int height) override
    {
        const std::string measured = UpToNul(text);
        int baseline = 0;
        return measured.empty() ? 0 : m_font->getTextSize(measured, height, cv::FILLED, &baseline).width;
    }

private:
    cv::Ptr<cv::freetype::FreeType2> m_font;
};

} // namespace

std::unique_ptr<TextFont> LoadChineseFont()
{
    const std::filesystem::path file = ChineseFontFile();
    if (file.empty())
        return nullptr;
    try {
        auto font = cv::freetype::createFreeType2();
        font->loadFontData(LibraryFileName(file), 0);
        return std::make_unique<FreeTypeFont>(std::move(font));
    } catch (const cv::Exception&) {
        return nullptr;
    }
}

} // namespace pravik
