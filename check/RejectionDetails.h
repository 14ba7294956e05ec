#pragma once

#include "check/CheckSequence.h"

#include <string>

namespace pravik {

// The figures behind a rejection by one of the photo rules, for the box's details: what was
// measured against what the rule asks, in Simplified Chinese (UTF-8). Empty for every other ending
// (accepted, file errors, the library, the cascade, the working file).
std::string RejectionDetails(const CheckResult& result);

} // namespace pravik
