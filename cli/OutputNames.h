#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace pravik {

// The name each photo's outputs take in an output folder: the source's stem, with "_2", "_3", ...
// for later photos of the batch whose stem an earlier one already took (on Windows, in any case),
// and "_" after a stem that Windows takes for a device. Fixed by input order, so a run and its
// repeat use the same names whatever order the checks finish in.
std::vector<std::string> OutputStems(const std::vector<std::filesystem::path>& files);

} // namespace pravik
