/*
 * Offers one fixed font path, or an empty path when nothing is found there.
 */
#include "files/ChineseFont.h"

namespace pravik {

std::filesystem::path ChineseFontFile()
{
    const std::filesystem::path font = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";
    std::error_code error;
    return std::filesystem::exists(font, error) ? font : std::filesystem::path();
}

} // namespace pravik
