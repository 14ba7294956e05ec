#include "files/WorkingFileLocation.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace pravik {

namespace {

constexpr const char* kStateFolderName = "pravik";

// The window asks once, from its own thread, and no thread of ours changes the environment or the
// user database.
// NOLINTBEGIN(concurrency-mt-unsafe)
std::filesystem::path HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir && *user->pw_dir)
        return user->pw_dir;
    return {};
}

} // namespace

std::filesystem::path UserStateFolder()
{
    // Relative values are invalid and to be ignored.
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/')
        return std::filesystem::path(state) / kStateFolderName;
    std::filesystem::path home = HomeFolder();
    if (home.empty())
        return {};
    return home / ".local" / "state" / kStateFolderName;
}
// NOLINTEND(concurrency-mt-unsafe)

bool PrepareWorkingFolder(const WorkingFileLocation& location)
{
    if (!location.inStateFolder)
        return true;
    const std::filesystem::path folder = location.path.parent_path();
    std::filesystem::path partial;
    for (const auto& part : folder) {
        partial /= part;
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    struct stat status { };
    return ::stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace pravik
