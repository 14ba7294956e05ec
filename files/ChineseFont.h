#pragma once

#include <filesystem>

namespace pravik {

// A font with Chinese characters for the explanations, as installed on the system; empty when
// there is none. The program ships none.
std::filesystem::path ChineseFontFile();

} // namespace pravik
