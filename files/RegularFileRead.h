#pragma once

#include "files/FileIdentity.h"

#include <filesystem>
#include <vector>

namespace pravik {

enum class FileReadStatus {
    Read,
    OpenFailed, // missing, unreadable, or not a regular file
    InUse,      // another program holds it open and lets no one read it (Windows)
    TooLong,    // longer than the bound
    ReadFailed, // the disk failed while reading
};

// Whether a read also says which file it read: only a caller that compares it with another name needs
// it, and on Windows it costs a question to the volume.
enum class FileIdentityWanted { No, Yes };

struct RegularFileRead {
    FileReadStatus status = FileReadStatus::OpenFailed;
    FileIdentity identity;  // when wanted
    std::size_t length = 0; // as read, or as stated when TooLong
    bool openToAll = false; // any user may read or write it (POSIX; Windows' access lists are not judged)
    std::vector<unsigned char> bytes;
};

// Reads a whole regular file of at most `maxLength` bytes. Opens without blocking, so that a FIFO
// or a device in the file's place cannot hold the program, and reads one byte past the bound to
// notice a file that grew since it was measured.
RegularFileRead ReadRegularFile(const std::filesystem::path& path, std::size_t maxLength,
                                FileIdentityWanted identity = FileIdentityWanted::No);

} // namespace pravik
