#include "files/AbsolutePath.h"

#include <windows.h>

#include <string>

namespace pravik {

// The standard library takes \\?\C:\x for a name relative to the current drive; the system's own
// full-path call knows it.
std::filesystem::path AbsolutePath(const std::filesystem::path& path)
{
    const std::wstring& name = path.native();
    if (name.empty())
        return path;
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetFullPathNameW(name.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0)
            return path;
        if (length < full.size()) {
            full.resize(length);
            return full;
        }
        full.resize(length);
    }
}

} // namespace pravik
