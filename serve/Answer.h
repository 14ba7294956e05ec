#pragma once

#include "check/CheckSequence.h"
#include "serve/Routes.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pravik {

// What a request is answered with, before it is put on the wire.
struct Answer {
    int status = 200;
    std::string contentType = "application/json"; // none when empty
    std::string body;
    std::optional<std::string> verdict; // the check's verdict, for the Pravik-Verdict header and the log
    std::vector<std::pair<std::string, std::string>> headers; // more, for this answer alone
    std::vector<std::string> decoderMessages;                 // for the log
    bool close = false; // the connection ends with this answer: the request was malformed
};

// The JSON that pravik-check --json prints for the photo, `file` the uploaded name or null, with
// the `parts` asked for in base64: "export" (an accepted photo only), "explanation" and "mended"
// (a photo that a mending step changed, whatever its verdict).
Answer CheckAnswer(const CheckResult& result, const std::optional<std::string>& name, AnswerParts parts = {});

// An accepted photo as the bytes pravik-check --export writes; otherwise 422 with the JSON.
Answer ExportAnswer(const CheckResult& result, const std::optional<std::string>& name);

// Why the check ended as it did, drawn as pravik-check --explain draws it: 200 image/png whatever
// the verdict. `name` is the file name the drawing shows.
Answer ExplainAnswer(const CheckResult& result, const std::string& name);

// The answer of a route that takes a photo.
Answer PhotoAnswer(Route route, const CheckResult& result, const std::optional<std::string>& name,
                   AnswerParts parts = {});

// The photo rules' figures, for the page and other clients that show them.
Answer RulesAnswer();

// {"error": text}
Answer ErrorAnswer(int status, const std::string& text);

Answer TextAnswer(int status, std::string text);

} // namespace pravik
