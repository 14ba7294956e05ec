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

// Writes the parts, one after the other, to a temporary file beside `target` and renames it over
// `target` only once everything is on disk: a failure leaves no partial file and `target` as it was.
WriteOutcome WriteFileAtomically(const std::filesystem::path& target,
                                 std::initializer_list<std::span<const unsigned char>> parts);

// The same, but an existing `target` is never replaced (EEXIST), also when another process
// creates it meanwhile.
WriteOutcome WriteNewFileAtomically(const std::filesystem::path& target,
                                    std::initializer_list<std::span<const unsigned char>> parts);

} // namespace pravik
