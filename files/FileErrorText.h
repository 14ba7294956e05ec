#pragma once

#include <string>
#include <string_view>

namespace pravik {

// The file error reports name the file in place of "%1".
inline std::string FileErrorText(std::string_view pattern, const std::string& path)
{
    std::string text(pattern);
    text.replace(text.find("%1"), 2, path);
    return text;
}

} // namespace pravik
