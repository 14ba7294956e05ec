#pragma once

#include <string>

namespace pravik {

// A temporary file name from the system's random numbers.
std::string RandomTemporaryName();

} // namespace pravik
