#include "report/JsonLine.h"

#include "report/Base64.h"

namespace pravik {

namespace {

constexpr auto kReplace = nlohmann::ordered_json::error_handler_t::replace;
constexpr auto kIgnore = nlohmann::ordered_json::error_handler_t::ignore;

std::string Dump(const nlohmann::ordered_json& value, nlohmann::ordered_json::error_handler_t handler)
{
    return value.dump(-1, ' ', false, handler);
}

// The library drops what is not UTF-8 under one handler and replaces it under the other, so the
// two agree on valid text only.
bool IsUtf8(const std::string& text)
{
    const nlohmann::ordered_json value(text);
    return Dump(value, kIgnore) == Dump(value, kReplace);
}

} // namespace

std::string JsonLine(const nlohmann::ordered_json& report)
{
    if (!report.is_object())
        return Dump(report, kReplace);
    // The dump replaces each bad sequence; the exact bytes go beside the field.
    nlohmann::ordered_json portable = nlohmann::ordered_json::object();
    for (const auto& [key, value] : report.items()) {
        portable[key] = value;
        if (value.is_string() && !IsUtf8(value.get_ref<const std::string&>()))
            portable[key + "_base64"] = Base64(value.get_ref<const std::string&>());
    }
    return Dump(portable, kReplace);
}

} // namespace pravik
