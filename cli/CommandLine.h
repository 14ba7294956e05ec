#pragma once

#include "cli/BatchRunner.h"

#include <filesystem>
#include <optional>
#include <variant>
#include <vector>

namespace pravik {

class StandardOutput;

struct CommandLine {
    std::vector<std::filesystem::path> arguments;
    bool json = false;
    std::optional<std::filesystem::path> csvFile;
    BatchOptions options;
};

inline constexpr int kUsageError = 2;

// The run the arguments ask for, or the exit status when they end it here: 0 once --help is
// printed, kUsageError once a bad option value is said on stderr, in one line that names the
// option and what it takes.
std::variant<CommandLine, int> ParseCommandLine(int argc, const char* const* argv, StandardOutput& out);

} // namespace pravik
