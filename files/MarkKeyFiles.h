#pragma once

#include "files/MarkKeys.h"

#include <filesystem>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace pravik {

inline constexpr std::size_t kMinMarkKeyBytes = 32;   // SHA-256's own strength
inline constexpr std::size_t kMaxMarkKeyBytes = 4096; // a longer file is something else
inline constexpr std::size_t kMostMarkKeys = 2;       // the key that signs and the one it replaces

// Reads the files of --mark-key, each once: a file's bytes, whole, are its key. A file that every
// user of the machine may read or write is refused, since anyone could then sign. The error names
// the file and what is wrong with it, never a byte of it. No file, no keys (null).
std::variant<std::shared_ptr<const MarkKeys>, std::string>
LoadMarkKeys(const std::vector<std::filesystem::path>& files);

} // namespace pravik
