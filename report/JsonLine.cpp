#include "report/JsonLine.h"

#include "report/Base64.h"

namespace pravik {

namespace {

constexpr auto kReplace = nlohmann::ordered_json::error_handler_t::replace;

// The library's own replacement of what is not UTF-8; valid text comes back as it went in.
std::string WithReplacements(const std::string& text)
{
    return nlohmann::ordered_json::parse(nlohmann::ordered_json(text).dump(-1, ' ', false, kReplace))
        .get<std::string>();
}

} // namespace

std::string JsonLine(const nlohmann::ordered_json& report)
{
    if (!report.is_object())
        return report.dump(-1, ' ', false, kReplace);
    nlohmann::ordered_json portable = nlohmann::ordered_json::object();
    for (const auto& [key, value] : report.items()) {
        if (!value.is_string()) {
            portable[key] = value;
            continue;
        }
        const std::string& text = value.get_ref<const std::string&>();
        std::string replaced = WithReplacements(text);
        const bool exact = replaced == text;
        portable[key] = std::move(replaced);
        if (!exact)
            portable[key + "_base64"] = Base64(text);
    }
    return portable.dump(-1, ' ', false, kReplace);
}

} // namespace pravik
