#include "files/windows/ExtendedPath.h"

#include "files/AbsolutePath.h"

namespace pravik {

namespace {

// What Windows does to the last part of a name, which the prefix would keep.
std::wstring WithoutTrailingDotsAndSpaces(std::wstring name)
{
    if (name == L"." || name == L"..")
        return name;
    while (!name.empty() && (name.back() == L'.' || name.back() == L' '))
        name.pop_back();
    return name;
}

} // namespace

std::wstring ExtendedPath(const std::filesystem::path& path)
{
    const std::wstring& name = path.native();
    if (name.empty() || name.starts_with(LR"(\\?\)") || name.starts_with(LR"(\\.\)"))
        return name;
    // The folder made absolute by the system; the last part added as it is, since the system would
    // turn C:\photos\CON.jpg into the console.
    const std::wstring last = WithoutTrailingDotsAndSpaces(path.filename().native());
    std::wstring absolute =
        last.empty() || last == L"." || last == L".."
            ? AbsolutePath(path).native()
            : (AbsolutePath(path.has_parent_path() ? path.parent_path() : L".") / last).native();
    if (absolute.starts_with(LR"(\\.\)") || absolute.starts_with(LR"(\\?\)"))
        return absolute;
    if (absolute.starts_with(LR"(\\)"))
        return LR"(\\?\UNC\)" + absolute.substr(2);
    return LR"(\\?\)" + absolute;
}

} // namespace pravik
