#pragma once

#include "check/CheckSequence.h"

#include <string>
#include <vector>

namespace pravik {

struct VerdictExplanation {
    std::string headline;           // "检测通过", "未通过：白色背景不足", ...
    std::vector<std::string> lines; // the figures behind the verdict, and what to do
};

VerdictExplanation ExplainVerdict(const CheckResult& result);

} // namespace pravik
