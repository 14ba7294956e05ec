#include "cli/OutputNameRules.h"

#include "files/PathText.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <string_view>

namespace pravik {

// NTFS compares names by an upper-case table close to the invariant locale's.
std::string OutputNameKey(const std::string& name)
{
    const std::wstring wide = PathFromText(name).native();
    if (wide.empty())
        return name;
    std::wstring upper(wide.size() * 2, L'\0');
    const int length =
        ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.data(), static_cast<int>(wide.size()),
                        upper.data(), static_cast<int>(upper.size()), nullptr, nullptr, 0);
    if (length <= 0)
        return name;
    upper.resize(static_cast<std::size_t>(length));
    return PathText(upper);
}

// Windows goes by the part before the first dot, without trailing spaces and case.
bool NamesADevice(const std::string& stem)
{
    std::string base = stem.substr(0, stem.find('.'));
    while (!base.empty() && base.back() == ' ')
        base.pop_back();
    std::transform(base.begin(), base.end(), base.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c); });
    constexpr std::array<std::string_view, 6> kDevices = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    if (std::find(kDevices.begin(), kDevices.end(), base) != kDevices.end())
        return true;
    // COM1 to COM9 and LPT1 to LPT9, also with the superscript digits 1, 2 and 3.
    const std::string_view port(base);
    if (!port.starts_with("COM") && !port.starts_with("LPT"))
        return false;
    const std::string_view number = port.substr(3);
    return (number.size() == 1 && number[0] >= '1' && number[0] <= '9') || number == "\u00b9"
           || number == "\u00b2" || number == "\u00b3";
}

} // namespace pravik
