#pragma once

#include <cerrno>
#include <filesystem>
#include <span>
#include <string>

namespace pravik {

struct WriteOutcome {
    bool ok = false;
    int error = 0; // errno of the step that failed
};

// What a new file is created with; the user's umask (or the folder's default ACL) takes away from
// it as for any other program. An existing file keeps its own mode, but never more than this.
// POSIX permission bits; Windows gives a new file its folder's permissions instead.
using FilePermissions = unsigned int;
inline constexpr FilePermissions kSharedFileMode = 0666;
inline constexpr FilePermissions kPrivateFileMode = 0600;

// Writes the parts, one after the other, to a temporary file beside `target` and renames it over
// `target` only once everything is on disk: a failure leaves no partial file and `target` as it was.
WriteOutcome WriteFileAtomically(const std::filesystem::path& target,
                                 std::initializer_list<std::span<const unsigned char>> parts,
                                 FilePermissions creationMode = kSharedFileMode);

// The same, but an existing `target` is never replaced (EEXIST), also when another process
// creates it meanwhile.
WriteOutcome WriteNewFileAtomically(const std::filesystem::path& target,
                                    std::initializer_list<std::span<const unsigned char>> parts,
                                    FilePermissions creationMode = kSharedFileMode);

} // namespace pravik
