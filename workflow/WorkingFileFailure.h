#pragma once

#include <filesystem>
#include <string>

namespace pravik {

// The details of the box that says the working file could not be written: the folder that
// refused it and why, from the error of the write.
std::string WorkingFileFailureDetails(const std::filesystem::path& workingFile, int error);

} // namespace pravik
