#pragma once

#include <string>

namespace pravik {

// The folder of the running program, ending in '/'. "opencvRes.xml" and "passed.jpg" are
// named by appending to it.
std::string GetProgramDirectory();

inline constexpr const char* kCascadeFileName = "opencvRes.xml";
inline constexpr const char* kWorkingFileName = "passed.jpg";

} // namespace pravik
