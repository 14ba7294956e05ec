/*
 * Finds the folder that holds the running executable, as text ending in a backslash so that a file
 * name can be appended directly.
 */
#include "files/ProgramDirectory.h"

#include "files/PathText.h"

#include <windows.h>

#include <filesystem>
#include <string>

namespace pravik {

std::string GetProgramDirectory()
{
    std::wstring exe(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, exe.data(), static_cast<DWORD>(exe.size()));
        if (length == 0)
            return ".\\";
        // A truncated result fills the whole buffer, so only a shorter length is complete; the
        // buffer grows from 260 characters to 520, then 1040.
        if (length < exe.size()) {
            exe.resize(length);
            break;
        }
        exe.resize(exe.size() * 2); // truncated: a long path beyond MAX_PATH
    }
    std::string directory = PathText(std::filesystem::path(exe).parent_path());
    if (directory.empty() || directory.back() != '\\')
        directory += '\\';
    return directory;
}

} // namespace pravik
