#pragma once

#include <nlohmann/json.hpp>

namespace pravik {

// The photo rules' figures (check/PhotoRules.h) as one JSON object, for the service's GET /v1/rules
// and the page, which shows them from there rather than from a copy of its own.
nlohmann::ordered_json RulesJson();

} // namespace pravik
