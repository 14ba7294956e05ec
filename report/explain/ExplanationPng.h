#pragma once

#include "check/CheckSequence.h"

#include <string>
#include <vector>

namespace pravik {

// The explanation of `result` as PNG bytes, the background scan measured again where the check got
// that far. `fileName` is the name the image shows.
std::vector<unsigned char> ExplanationPng(const CheckResult& result, const std::string& fileName);

} // namespace pravik
