#pragma once

#include <string>
#include <string_view>

namespace pravik {

// The file error reports name the file in place of "%1".
inline std::string FileErrorText(std::string_view pattern, const std::string& path)
{
    const std::size_t at = pattern.find("%1");
    if (at == std::string_view::npos)
        return std::string(pattern);
    std::string text(pattern.substr(0, at));
    return text.append(path).append(pattern.substr(at + 2));
}

} // namespace pravik
