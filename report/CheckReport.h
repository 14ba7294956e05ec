#pragma once

#include "check/CheckSequence.h"

#include <nlohmann/json.hpp>

#include <string>

namespace pravik {

// One file's result as a JSON object: file, verdict, message (null when accepted), the window's
// details of a rule's rejection, whether a pass mark was ignored, and the figures as far as the
// check got; those of the prepared photo where the file was prepared, with what it was prepared
// from in "prepared".
nlohmann::ordered_json CheckReportJson(const std::string& file, const CheckResult& result);

// One file's result as a line of text: path, verdict and message, separated by tabs, then
// "prepared from N bytes" where the file was prepared. A backslash, tab, newline or carriage
// return in the path is written as \\, \t, \n or \r.
std::string CheckReportLine(const std::string& file, const CheckResult& result);

} // namespace pravik
