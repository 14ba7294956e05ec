#pragma once

#include "check/CheckSequence.h"

#include <optional>
#include <string>

namespace pravik {

// What a request is answered with, before it is put on the wire.
struct Answer {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    std::optional<std::string> verdict; // the check's verdict, for the Pravik-Verdict header and the log
};

// The JSON that pravik-check --json prints for the photo, `file` the uploaded name or null.
Answer CheckAnswer(const CheckResult& result, const std::optional<std::string>& name);

// An accepted photo as the bytes pravik-check --export writes; otherwise 422 with the JSON.
Answer ExportAnswer(const CheckResult& result, const std::optional<std::string>& name);

// Why the check ended as it did, drawn as pravik-check --explain draws it: 200 image/png whatever
// the verdict. `name` is the file name the drawing shows.
Answer ExplainAnswer(const CheckResult& result, const std::string& name);

// {"error": text}
Answer ErrorAnswer(int status, const std::string& text);

Answer TextAnswer(int status, std::string text);

} // namespace pravik
