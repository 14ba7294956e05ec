#include "cli/OutputNames.h"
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
        std::string stem = base;
        for (int n = 2; !taken.insert(stem).second; ++n)
            stem = base + "_" + std::to_string(n);
        stems.push_back(stem);
    }
    return stems;
}

} // namespace pravik
