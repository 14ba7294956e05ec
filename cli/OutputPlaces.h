#pragma once

#include "cli/CommandLine.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pravik {

// Why the outputs the command names cannot go where it says, in one line, or nothing; found
// before any photo is checked, and creating nothing. An output folder must be a folder this user
// may write in; the export folder may not lie among the photos to check, where the next run would
// take its photos for new ones; the table may not be a folder or one of the photos.
std::optional<std::string> RefuseOutputs(const CommandLine& command,
                                         const std::vector<std::filesystem::path>& photos);

// Creates the output folders that are missing; the reason, in one line, when one cannot be.
std::optional<std::string> MakeOutputFolders(const CommandLine& command);

} // namespace pravik
