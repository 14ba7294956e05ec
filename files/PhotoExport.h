#pragma once

#include "files/AtomicFile.h"

#include <filesystem>
#include <functional>
#include <span>
#include <string>

namespace pravik {

enum class ExportStatus {
    Saved,
    WorkingFileUnreadable, // missing or not a regular file
    WorkingFileReplaced,   // no longer holds the photo this window passed
    TargetUnwritable,      // the working file itself, a folder, read-only, folder not writable
    NameTooLong,           // a name or path longer than the file system takes
    WriteFailed,           // the disk failed while writing; `message` names the file
};

struct ExportOutcome {
    ExportStatus status = ExportStatus::Saved;
    std::string message; // UTF-8, shown to the user in every case
};

using FileWriter = std::function<WriteOutcome(const std::filesystem::path&,
                                              std::initializer_list<std::span<const unsigned char>>)>;

// The writer an export uses unless a test gives another.
WriteOutcome WriteExportFile(const std::filesystem::path& target,
                             std::initializer_list<std::span<const unsigned char>> parts);

// Writes the working file's bytes followed by PASS_MARK to `target`, provided the working file
// still holds `passedJpeg`. The target is replaced only by a complete file; on any failure it and
// the working file are left as they were.
ExportOutcome ExportPhoto(const std::filesystem::path& workingFile, const std::filesystem::path& target,
                          std::span<const unsigned char> passedJpeg,
                          const FileWriter& write = WriteExportFile);

} // namespace pravik
