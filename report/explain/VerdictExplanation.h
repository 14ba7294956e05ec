#pragma once

#include "check/CheckSequence.h"

#include <string>
#include <vector>

namespace pravik {

struct VerdictExplanation {
    std::string headline;           // "PASS", "REJECTED: background not white enough", ...
    std::vector<std::string> lines; // the figures behind the verdict, in plain English
};

VerdictExplanation ExplainVerdict(const CheckResult& result);

} // namespace pravik
