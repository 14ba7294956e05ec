#pragma once

#include "files/AtomicFile.h"

#include <filesystem>
#include <string>

namespace pravik {

// Where the window keeps "passed.jpg": beside the program when its folder is writable (a
// checkout, an unpacked copy, a per-user install) and no other program holds the file there open,
// otherwise in the user's own state folder, as for a system-wide install.
struct WorkingFileLocation {
    std::filesystem::path path;
    bool inStateFolder = false; // private to the user: folder 0700, file 0600

    FilePermissions FileMode() const { return inStateFolder ? kPrivateFileMode : kSharedFileMode; }
};

// $XDG_STATE_HOME/pravik when that is an absolute path, otherwise ~/.local/state/pravik; empty
// when the user has no home folder. On Windows %LOCALAPPDATA%\Pravik.
std::filesystem::path UserStateFolder();

WorkingFileLocation ChooseWorkingFile(const std::string& programDirectory,
                                      const std::filesystem::path& stateFolder = UserStateFolder());

// Creates the state folder, and the missing folders above it, with mode 0700 when the working
// file lies there. False when it cannot; the write of the working file then fails and says so.
bool PrepareWorkingFolder(const WorkingFileLocation& location);

} // namespace pravik
