#include "ExportWriter.h"

#include "ExportLayout.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <string>

namespace pravik {

namespace {

// Moves `from` to `to` unless `to` exists; `from` is gone either way.
WriteOutcome RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to)
{
    WriteOutcome outcome{true, 0};
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return outcome;
    if (errno == EINVAL || errno == ENOSYS) {
        // File systems without the flag: a hard link also refuses an existing name.
        if (::link(from.c_str(), to.c_str()) != 0)
            outcome = {false, errno};
    } else {
        outcome = {false, errno};
    }
    ::unlink(from.c_str());
    return outcome;
}

} // namespace

WriteOutcome WriteExportedPhoto(const std::filesystem::path& target,
                                std::span<const unsigned char> jpeg, bool replace)
{
    if (replace)
        return WriteFileAtomically(target, {jpeg, PASS_MARK});

    std::error_code error;
    if (std::filesystem::exists(std::filesystem::symlink_status(target, error)))
        return {false, EEXIST}; // spares the write; the rename below is what guarantees it

    static std::atomic<unsigned> serial{0};
    std::filesystem::path staging = target;
    staging += "." + std::to_string(::getpid()) + "-" + std::to_string(serial++) + ".part";
    WriteOutcome written = WriteFileAtomically(staging, {jpeg, PASS_MARK});
    if (!written.ok)
        return written;
    return RenameNoReplace(staging, target);
}

} // namespace pravik
