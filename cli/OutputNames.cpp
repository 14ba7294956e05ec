/*
 * Gives each file an output stem that no earlier file took, comparing names by their platform key.
 */
#include "cli/OutputNames.h"

#include "cli/OutputNameRules.h"
#include "files/PathText.h"

#include <unordered_set>

namespace pravik {

std::vector<std::string> OutputStems(const std::vector<std::filesystem::path>& files)
{
    std::vector<std::string> stems;
    stems.reserve(files.size());
    std::unordered_set<std::string> taken;
    for (const auto& file : files) {
        std::string base = PathText(file.stem());
        if (base.empty() || base == "." || base == "..")
            base = "photo";
        if (NamesADevice(base))
            base += "_"; // CON.jpg would be written to the console
        std::string stem = base;
        // The insertion both tests and claims a name. Files a, a and a_2 get a, a_2 and a_2_2.
        for (int n = 2; !taken.insert(OutputNameKey(stem)).second; ++n)
            stem = base + "_" + std::to_string(n);
        stems.push_back(stem);
    }
    return stems;
}

} // namespace pravik
