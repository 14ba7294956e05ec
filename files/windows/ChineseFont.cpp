#include "files/ChineseFont.h"

#include <windows.h>

#include <string>

namespace pravik {

// Microsoft YaHei, SimHei and SimSun come with every Chinese Windows, and with the optional
// Chinese fonts of any other.
std::filesystem::path ChineseFontFile()
{
    std::wstring windows(MAX_PATH, L'\0');
    const UINT length = ::GetWindowsDirectoryW(windows.data(), MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return {};
    windows.resize(length);
    const std::filesystem::path fonts = std::filesystem::path(windows) / L"Fonts";
    for (const wchar_t* name : {L"msyh.ttc", L"msyh.ttf", L"simhei.ttf", L"simsun.ttc"}) {
        std::error_code error;
        if (std::filesystem::exists(fonts / name, error))
            return fonts / name;
    }
    return {};
}

} // namespace pravik
