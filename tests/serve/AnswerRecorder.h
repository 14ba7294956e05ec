#pragma once

#include "tests/serve/TestClient.h"

namespace pravik::test {

// Writes the answer to a request into the folder that PRAVIK_ANSWER_DIR names, if it names one,
// for the check of every answer against the service's OpenAPI description.
void RecordAnswer(const Request& request, const Reply& reply);

} // namespace pravik::test
