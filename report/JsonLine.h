#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace pravik {

// A report as one line of JSON, valid UTF-8 whatever the file names hold. File names are bytes:
// a string field that is not UTF-8 carries U+FFFD for each bad sequence, and is followed by the
// same name with "_base64" appended, holding its exact bytes, so that two such names stay apart
// and each can be found again.
std::string JsonLine(const nlohmann::ordered_json& report);

} // namespace pravik
