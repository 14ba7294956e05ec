/*
 * Turns a check result, the rule figures or an error into an Answer. PhotoAnswer picks the form by
 * route: a JPEG, a PNG, or the JSON report as the default. Answers built from a check carry its
 * verdict name; those for rules, errors and plain text leave it unset. The optional parts apply to
 * the JSON report, where binary data travels as base64, while the picture answers hold raw bytes
 * in the body.
 */
#include "serve/Answer.h"

#include "report/Base64.h"
#include "report/CheckReport.h"
#include "report/ExportedPhoto.h"
#include "report/JsonLine.h"
#include "report/MendedPreview.h"
#include "report/RulesReport.h"
#include "report/explain/ExplanationPng.h"
#include "serve/PhotoUpload.h"

namespace pravik {

namespace {

// Upload names are the client's bytes, not always UTF-8: written as pravik-check writes names.
std::string Dump(const nlohmann::ordered_json& json)
{
    return JsonLine(json) + '\n';
}

nlohmann::ordered_json ResultJson(const CheckResult& result, const std::optional<std::string>& name)
{
    // The report takes a plain string, so a missing name goes in as an empty one and is then
    // replaced by null; ordered_json keeps a key's place when its value is replaced.
    nlohmann::ordered_json json = CheckReportJson(name.value_or(std::string()), result);
    if (!name)
        json["file"] = nullptr;
    return json;
}

} // namespace

Answer CheckAnswer(const CheckResult& result, const std::optional<std::string>& name, AnswerParts parts)
{
    nlohmann::ordered_json json = ResultJson(result, name);
    // A photo that was not accepted gets no "export" key at all, even if the export was asked for.
    if (parts.exportBytes && IsAccepted(result.verdict)) {
        const std::vector<unsigned char> bytes = ExportedPhotoBytes(result.workingJpeg, result.markTag);
        json["export"] = Base64({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    }
    if (parts.explanation) {
        const std::vector<unsigned char> png =
            ExplanationPng(result, ShownName(name.value_or(kUnnamedUpload)));
        json["explanation"] = Base64({reinterpret_cast<const char*>(png.data()), png.size()});
    }
    // An empty PNG means there is no preview to send, and the key is left out.
    if (parts.mended)
        if (const std::vector<unsigned char> png = MendedPreviewPng(result); !png.empty())
            json["mended"] = Base64({reinterpret_cast<const char*>(png.data()), png.size()});
    return {.body = Dump(json), .verdict = std::string(VerdictName(result.verdict))};
}

Answer RulesAnswer()
{
    return {.body = Dump(RulesJson())};
}

Answer ExportAnswer(const CheckResult& result, const std::optional<std::string>& name)
{
    if (!IsAccepted(result.verdict)) {
        // The refusal is the JSON report with default parts, so it has no base64 fields; content
        // type and verdict stay as CheckAnswer set them and the status alone changes.
        Answer answer = CheckAnswer(result, name);
        answer.status = 422;
        return answer;
    }
    const std::vector<unsigned char> bytes = ExportedPhotoBytes(result.workingJpeg, result.markTag);
    return {.contentType = "image/jpeg",
            .body = std::string(bytes.begin(), bytes.end()),
            .verdict = std::string(VerdictName(result.verdict))};
}

Answer PhotoAnswer(Route route, const CheckResult& result, const std::optional<std::string>& name,
                   AnswerParts parts)
{
    switch (route) {
    case Route::Export: return ExportAnswer(result, name);
    case Route::Explain: return ExplainAnswer(result, ShownName(name.value_or(kUnnamedUpload)));
    default: return CheckAnswer(result, name, parts);
    }
}

Answer ExplainAnswer(const CheckResult& result, const std::string& name)
{
    const std::vector<unsigned char> png = ExplanationPng(result, name);
    return {.contentType = "image/png",
            .body = std::string(png.begin(), png.end()),
            .verdict = std::string(VerdictName(result.verdict))};
}

Answer ErrorAnswer(int status, const std::string& text)
{
    nlohmann::ordered_json json;
    json["error"] = text;
    return {.status = status, .body = Dump(json)};
}

Answer TextAnswer(int status, std::string text)
{
    return {.status = status, .contentType = "text/plain; charset=utf-8", .body = std::move(text)};
}

} // namespace pravik
