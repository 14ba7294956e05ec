#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace pravik {

// Paths travel through the reports, the messages and the command line as UTF-8 text. A narrow
// std::filesystem::path conversion would take the Windows ANSI code page instead; on POSIX the
// bytes pass unchanged either way.
inline std::string PathText(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

inline std::filesystem::path PathFromText(std::string_view text)
{
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

} // namespace pravik
